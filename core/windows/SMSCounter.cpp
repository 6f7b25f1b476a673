/*
 * Sets the counter to its zero text, then recounts from the memo's text on each value change.
 */
#include "core/windows/SMSCounter.h"

#include "core/datamodule/DataM.h"

namespace quillo {

void FollowSMSCharCount(TMemoState& memo, TLabelState& counter) {
  counter.SetCaption(kSmsCounterStart);
  // The label is captured by reference, so it must outlive the memo.
  memo.Observe([&counter](TControlState& changed, TStateChange what) {
    if (what == TStateChange::Value)
      counter.SetCaption(TDataModule1::SMSCharCount(static_cast<TMemoState&>(changed).Text()));
  });
}

}  // namespace quillo
