// Collects the host's messages for the life of the object (the host stand-in's
// message sink), and gives the sink back when it ends.
#ifndef VIREO_TESTS_SUPPORT_MESSAGE_CAPTURE_H
#define VIREO_TESTS_SUPPORT_MESSAGE_CAPTURE_H

#include <string>
#include <vector>

#include "vireohost.h"

namespace vireo_test {

class MessageCapture {
public:
    MessageCapture() { vh_set_message_sink(&MessageCapture::collect, this); }
    ~MessageCapture() { vh_set_message_sink(nullptr, nullptr); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    // The messages that contain text.
    std::vector<std::string> containing(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& m : messages_)
            if (m.find(text) != std::string::npos) found.push_back(m);
        return found;
    }

private:
    static void collect(const char* message, void* self)
    {
        static_cast<MessageCapture*>(self)->messages_.emplace_back(message);
    }
    std::vector<std::string> messages_;
};

}  // namespace vireo_test

#endif
