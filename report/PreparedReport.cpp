/*
 * Holds the pages, a picture list without repeats and the warnings. Pages and items refer to
 * pictures by index into that list, so appending another report adds its pictures and renumbers
 * its references to match.
 */
#include "report/PreparedReport.h"

namespace quillo {

int TPreparedReport::AddPicture(const TPictureRef& picture) {
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i] == picture) return int(i);
  // The second pass catches different objects that hold the same bytes.
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i]->bytes == picture->bytes) return int(i);
  pictures_.push_back(picture);
  return int(pictures_.size() - 1);
}

void TPreparedReport::Append(const TPreparedReport& other) {
  TPreparedReport copy = other;
  Append(std::move(copy));
}

void TPreparedReport::Append(TPreparedReport&& other) {
  // map[i] is the index in this report of other's picture i; with this [A] and other [B, A], it
  // becomes [1, 0].
  std::vector<int> map(other.pictures_.size());
  bool renumber = false;
  for (size_t i = 0; i < other.pictures_.size(); ++i) {
    map[i] = AddPicture(other.pictures_[i]);
    renumber = renumber || map[i] != int(i);
  }
  // When nothing moved and there are no pages yet, other's pages are taken over whole.
  if (pages_.empty() && !renumber) {
    pages_ = std::move(other.pages_);
  } else {
    pages_.reserve(pages_.size() + other.pages_.size());
    for (TPreparedPage& page : other.pages_) {
      if (renumber) {
        if (page.background >= 0) page.background = map[size_t(page.background)];
        for (auto& item : page.items)
          if (item.picture >= 0) item.picture = map[size_t(item.picture)];
      }
      pages_.push_back(std::move(page));
    }
  }
  warnings_.insert(warnings_.end(), other.warnings_.begin(), other.warnings_.end());
  other.Clear();
}

void TPreparedReport::Clear() {
  pages_.clear();
  pictures_.clear();
  warnings_.clear();
}

}  // namespace quillo
