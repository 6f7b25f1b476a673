#pragma once
// The character counter under an SMS content memo: the label follows every
// change of the memo's text, whoever makes it.
#include "platform/controls/FormState.h"

namespace quillo {

inline constexpr const char* kSmsCounterStart = "共计：0个字符 其中汉字0个 英文0个";
inline constexpr const char* kSmsHint = "短信内容尽量不要超出67字符，超出的要算两条信息！";

void FollowSMSCharCount(TMemoState& memo, TLabelState& counter);

}  // namespace quillo
