#pragma once
// The SQLite peer of the engine benchmarks: a connection with the calls the
// workloads need. Every connection runs with synchronous=OFF: the engine
// does not flush single writes either, so a timed SQLite write must not wait
// for the disk. Writes set the journal mode they are compared in: PERSIST is
// the peer of the engine's companion file, which is kept between writes and
// only has its header cleared (the order benchmarks' copies open with it).
#include <sqlite3.h>

#include <stdexcept>
#include <string>

struct Lite {
  sqlite3* db = nullptr;
  explicit Lite(const std::string& file) {
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    Exec("PRAGMA synchronous=OFF");
  }
  ~Lite() { sqlite3_close(db); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : "sqlite";
      sqlite3_free(err);
      throw std::runtime_error(msg);
    }
  }
  // PERSIST, DELETE or WAL.
  void JournalMode(const std::string& mode) { Exec("PRAGMA journal_mode=" + mode); }
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    return s;
  }
};
