/*
 * Checks at start-up that the program folder can be written, then runs each shipped database file
 * through checks that stop at the first problem and turn it into one message. Only the refusal of
 * the regulation file is also kept as DatabaseRefusal.
 */
#include "core/datamodule/ProgramFolderCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/datamodule/DataM.h"
#include "core/schema/TableSchemas.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/table/KelpTableIO.h"
#include "platform/files/DatabaseError.h"

namespace quillo {
namespace {

constexpr const char* kRestore = "请关闭程序，从备份恢复该文件后再启动。";

std::string Quoted(const std::string& name) { return "“" + name + "”"; }

// Opens the file and every table in it; the engine's error when it refuses.
std::string EngineRefusal(const std::string& path, const std::string& password) {
  // Any EDatabaseError from opening the file or one of its tables ends the pass, and its text
  // comes back to the caller, which reads it as damage.
  try {
    TKelpDBFileIO io;
    io.Open(path, mtDisk, false);
    // CheckDatabaseFile matches this exact text to tell a password mismatch from a damaged file.
    if (!io.CheckPassword(password)) return "wrong password";
    std::vector<std::string> names;
    io.GetTableNames(names);
    for (const std::string& name : names) {
      TKelpTableIO table(io);
      table.SetTableName(name);
      table.Open();
      table.Close();
    }
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return {};
}

}  // namespace

std::string CheckDatabaseFile(const std::string& exePath, const std::string& fileName, const std::string& password) {
  const std::string path = exePath + fileName;
  const std::string name = Quoted(fileName);
  struct stat st {};
  // A stat failing with ENOENT means the file is missing, and any other errno is reported as
  // missing access permission.
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return "找不到数据库文件" + name + "，与它有关的功能无法使用。请从备份恢复该文件，或重新安装程序。";
    return "无法读取数据库文件" + name + "（没有访问权限）。请检查该文件的权限。";
  }
  if (S_ISDIR(st.st_mode)) return name + "是一个文件夹，不是数据库文件。请将它移走，再从备份恢复该文件。";
  if (!S_ISREG(st.st_mode)) return name + "不是普通文件，不能作为数据库使用。请从备份恢复该文件。";
  // The engine opens the file only once it is a non-empty, readable regular file. Write access is
  // checked last, so a damaged read-only file is reported as damaged.
  if (st.st_size == 0) return "数据库文件" + name + "是空文件（0 字节），其中没有任何数据。" + kRestore;
  if (::access(path.c_str(), R_OK) != 0) return "无法读取数据库文件" + name + "（没有读取权限）。请检查该文件的权限。";
  if (const std::string refusal = EngineRefusal(path, password); !refusal.empty()) {
    if (refusal == "wrong password")
      return "数据库文件" + name + "无法用本程序的密码打开，可能不是本程序的数据库。" + kRestore;
    return "数据库文件" + name + "已损坏（文件不完整或结构有误），程序不会再写入它。" + kRestore;
  }
  if (::access(path.c_str(), W_OK) != 0)
    return "数据库文件" + name + "是只读的：数据可以查看，但不能保存、修改或删除。请取消该文件的只读属性后重新启动程序。";
  return {};
}

TProgramFolderCheck CheckProgramFolder(const std::string& exePath, const std::string& password) {
  TProgramFolderCheck check;
  if (::access(exePath.c_str(), W_OK) != 0) {
    check.FolderWritable = false;
    check.Messages.push_back("程序文件夹" + Quoted(exePath) +
                             "是只读的：日志和新文件无法写入。请为该文件夹加上写入权限后重新启动程序。");
  }
  for (const DatabaseFileSchema& file : DeliveredDatabaseFiles()) {
    const std::string refusal = CheckDatabaseFile(exePath, file.fileName, password);
    if (refusal.empty()) continue;
    check.Messages.push_back(refusal);
    if (file.fileName == kRegulationFile) check.DatabaseRefusal = refusal;
  }
  return check;
}

}  // namespace quillo
