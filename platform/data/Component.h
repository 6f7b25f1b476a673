#pragma once
// Named components: a dataset, data source or database has a Name that its
// errors carry ("Name: message") and an Owner that only names where it lives.
#include <string>

namespace quillo {

enum TComponentStateFlag : unsigned { csLoading = 1, csDesigning = 2, csDestroying = 4 };

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr) : owner_(owner) {}
  virtual ~TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* Owner() const { return owner_; }

  unsigned ComponentState() const { return state_; }
  bool IsLoading() const { return (state_ & csLoading) != 0; }
  // Forms set csLoading while they assign stored properties.
  void SetLoading(bool loading) { state_ = loading ? (state_ | csLoading) : (state_ & ~unsigned(csLoading)); }

 protected:
  void SetDestroying() { state_ |= csDestroying; }

 private:
  std::string name_;
  TComponent* owner_;
  unsigned state_ = 0;
};

}  // namespace quillo
