// The host tests' name for the shared message capture.
#ifndef VIREO_TESTS_HOST_MESSAGE_CAPTURE_H
#define VIREO_TESTS_HOST_MESSAGE_CAPTURE_H

#include "support/message_capture.h"

using vireo_test::MessageCapture;

#endif
