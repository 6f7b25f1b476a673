#pragma once
// Closes a dataset (or a database) when the scope ends, also when it ends by
// an exception: the data module's tables stay open only for the operation
// that opened them.
namespace quillo {

template <class T>
class TableCloser {
 public:
  explicit TableCloser(T& closable) : closable_(closable) {}
  ~TableCloser() {
    try {
      closable_.Close();
    } catch (...) {
      // closing cancels what is pending; nothing here may mask the first error
    }
  }
  TableCloser(const TableCloser&) = delete;
  TableCloser& operator=(const TableCloser&) = delete;

 private:
  T& closable_;
};

}  // namespace quillo
