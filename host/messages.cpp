// Message output: m_printf and the sink programs install.
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "host_services.h"
#include "messages.h"
#include "vireohost.h"

namespace {

struct MessageSink {
    std::mutex mutex;
    vh_message_sink sink = nullptr;
    void* user = nullptr;
};

MessageSink& message_sink() {
    static MessageSink instance;
    return instance;
}

}  // namespace

namespace vireohost {

void emit_message(const char* message) noexcept {
    if (!message) return;
    MessageSink& ms = message_sink();
    vh_message_sink sink;
    void* user;
    {
        std::lock_guard<std::mutex> lock(ms.mutex);
        sink = ms.sink;
        user = ms.user;
    }
    // The sink runs outside the lock so that it may itself print or install a sink.
    if (sink)
        sink(message, user);
    else
        std::fprintf(stderr, "%s\n", message);
}

}  // namespace vireohost

extern "C" {

int m_printf(const char* format, ...) {
    if (!format) return 0;
    char buffer[vireohost::kMessageCapacity];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return 0;
    vireohost::emit_message(buffer);
    return n < static_cast<int>(sizeof buffer) ? n : static_cast<int>(sizeof buffer) - 1;
}

void vh_set_message_sink(vh_message_sink sink, void* user) {
    MessageSink& ms = message_sink();
    std::lock_guard<std::mutex> lock(ms.mutex);
    ms.sink = sink;
    ms.user = sink ? user : nullptr;
}

}  // extern "C"
