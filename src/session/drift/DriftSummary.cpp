/*
 * Due writes nothing before a full period since the last line written: starting at tick 0,
 * 3,599,999 gives nothing and 3,600,000 gives a line. lastTick_ moves only when a line is written,
 * so news after a quiet hour is told at the next call.
 */
#include "session/drift/DriftSummary.h"

#include "protocol/Format.h"

namespace wz3 {

std::optional<std::string> DriftSummary::Due(int64_t nowTick) {
    if (pending_.Total() == 0 || nowTick - lastTick_ < kPeriodMs) return std::nullopt;
    std::string line =
        Format("【协议变化:新出现%d种消息形态(未处理%d,缺少成员%d,类型不符%d),详见调试页】",
               pending_.Total(), pending_.unhandled, pending_.missing, pending_.wrongType);
    pending_ = {};
    lastTick_ = nowTick;
    return line;
}

}  // namespace wz3
