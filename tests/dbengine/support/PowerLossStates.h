#pragma once
// Disk states a power cut could leave, built from a recording of what a run
// of operations wrote and flushed to a database and its journal: each file
// holds everything written before its last flush, plus any subset of the
// writes since, applied in any order, the last sector of a write possibly
// cut part-way.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dbengine/file/KelpDBStream.h"

namespace quillo::testing {

struct TRecordedEvent {
  enum TKind { Write, Flush, Resize, OpEnd, Replace };
  TKind Kind = Write;
  std::string File;   // Write, Flush, Resize, Replace
  int64_t Pos = 0;    // Write: where; Resize: the size
  std::string Bytes;  // Write; Replace: the whole file, on disk at once
  int Op = 0;         // OpEnd: the operation that returned
};

// Records the engine's writes and flushes to the files named, from its
// construction to its destruction.
class TFileRecorder {
 public:
  explicit TFileRecorder(std::vector<std::string> files) : files_(std::move(files)) {
    SetFileEventObserver([this](const TFileEvent& e) {
      if (std::find(files_.begin(), files_.end(), e.FileName) == files_.end()) return;
      TRecordedEvent r;
      r.File = e.FileName;
      r.Pos = e.Pos;
      switch (e.Kind) {
        case TFileEvent::Write:
          r.Kind = TRecordedEvent::Write;
          r.Bytes.assign(static_cast<const char*>(e.Bytes), std::size_t(e.Count));
          break;
        case TFileEvent::Flush: r.Kind = TRecordedEvent::Flush; break;
        case TFileEvent::Resize: r.Kind = TRecordedEvent::Resize; break;
      }
      events_.push_back(std::move(r));
    });
  }
  ~TFileRecorder() { SetFileEventObserver({}); }
  TFileRecorder(const TFileRecorder&) = delete;
  TFileRecorder& operator=(const TFileRecorder&) = delete;

  void OpEnded(int op) { events_.push_back({TRecordedEvent::OpEnd, "", 0, "", op}); }
  // A file replaced in one durable step (a compaction's rename).
  void Replaced(const std::string& file, const std::string& bytes) {
    events_.push_back({TRecordedEvent::Replace, file, 0, bytes, 0});
  }
  const std::vector<TRecordedEvent>& Events() const { return events_; }

 private:
  std::vector<std::string> files_;
  std::vector<TRecordedEvent> events_;
};

// One disk state: the bytes of each file (absent: no entry).
using TDiskState = std::map<std::string, std::string>;

struct TPowerCut {
  TDiskState Disk;
  int LastFlushedOp = 0;  // every operation up to it reached the disk whole
  int LastStartedOp = 0;  // the one running when the power went (or the last)
};

class TPowerCutGenerator {
 public:
  static constexpr int64_t kSector = 512;

  TPowerCutGenerator(TDiskState initial, const std::vector<TRecordedEvent>& events, unsigned seed)
      : initial_(std::move(initial)), events_(events), random_(seed) {
    // The operation an event belongs to: the one whose end comes next.
    int before = 0;
    for (const TRecordedEvent& e : events_) {
      opOf_.push_back(before + 1);
      if (e.Kind == TRecordedEvent::OpEnd) before = e.Op;
    }
  }

  // A power cut after event `cut` (0..events.size()), with a random choice of
  // what the unflushed writes left.
  TPowerCut At(std::size_t cut) {
    TPowerCut out;
    TDiskState disk = initial_;
    // Per file: the events since its last flush (before the cut).
    std::map<std::string, std::vector<std::size_t>> pending;
    int ended = 0;
    for (std::size_t k = 0; k < cut && k < events_.size(); ++k) {
      const TRecordedEvent& e = events_[k];
      switch (e.Kind) {
        case TRecordedEvent::OpEnd: ended = e.Op; break;
        case TRecordedEvent::Replace:
          pending[e.File].clear();
          disk[e.File] = e.Bytes;
          break;
        case TRecordedEvent::Flush:
          for (std::size_t p : pending[e.File]) Apply(disk, events_[p], -1);
          pending[e.File].clear();
          break;
        case TRecordedEvent::Write:
        case TRecordedEvent::Resize: pending[e.File].push_back(k); break;
      }
    }
    // The first operation with a write still pending is not flushed whole,
    // nor is any after it.
    int firstPendingOp = ended + 1;
    for (const auto& [file, list] : pending)
      for (std::size_t p : list) firstPendingOp = std::min(firstPendingOp, OpOf(p));
    out.LastFlushedOp = firstPendingOp - 1;
    out.LastStartedOp = ended + (cut < events_.size() ? 1 : 0);
    // Any subset of the pending writes, in any order, some cut short.
    std::vector<std::size_t> chosen;
    for (const auto& [file, list] : pending)
      for (std::size_t p : list)
        if (random_() % 2) chosen.push_back(p);
    std::shuffle(chosen.begin(), chosen.end(), random_);
    for (std::size_t p : chosen) Apply(disk, events_[p], random_() % 3 == 0 ? int(random_() % kSector) : -1);
    out.Disk = std::move(disk);
    return out;
  }

 private:
  int OpOf(std::size_t k) const { return opOf_[k]; }

  // tornAt >= 0: of the write's last sector only that many bytes land.
  static void Apply(TDiskState& disk, const TRecordedEvent& e, int tornAt) {
    std::string& bytes = disk[e.File];
    if (e.Kind == TRecordedEvent::Resize) {
      bytes.resize(std::size_t(e.Pos), '\0');
      return;
    }
    int64_t count = int64_t(e.Bytes.size());
    if (tornAt >= 0 && count > 0) {
      const int64_t end = e.Pos + count;
      const int64_t lastSector = std::max(e.Pos, (end - 1) / kSector * kSector);
      count = std::min(count, lastSector - e.Pos + tornAt);
    }
    if (count <= 0) return;
    if (int64_t(bytes.size()) < e.Pos + count) bytes.resize(std::size_t(e.Pos + count), '\0');
    std::copy(e.Bytes.begin(), e.Bytes.begin() + count, bytes.begin() + e.Pos);
  }

  TDiskState initial_;
  const std::vector<TRecordedEvent>& events_;
  std::mt19937 random_;
  std::vector<int> opOf_;
};

}  // namespace quillo::testing
