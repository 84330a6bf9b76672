// Internal: delivery of one finished message to the installed sink or stderr.
#ifndef VIREO_HOST_MESSAGES_H
#define VIREO_HOST_MESSAGES_H

#include <cstddef>

namespace vireohost {

// Longest message m_printf delivers (a longer one is cut at this size).
constexpr std::size_t kMessageCapacity = 1024;

void emit_message(const char* message) noexcept;

}  // namespace vireohost

#endif
