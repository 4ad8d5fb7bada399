#pragma once

#include "app/meetings/ImportQueue.h"

#include <memory>

namespace lumavert {

class Clock;
class MeetingController;

// The import queue's services on this computer: the meeting controller's store, pipelines,
// speakers and notes, and the sandboxed decoder.
namespace ImportQueueServices {

// Holds the controller weakly: once it is gone, nothing is written and nothing is sent.
std::shared_ptr<ImportQueue::Work> controllerWork(MeetingController& controller, Clock& clock);
// `AudioImport::decode` off the main thread with the installed sandbox and readers. The source
// is opened first and read through that open file, so that a source removed while it decodes is
// still read to its end.
std::shared_ptr<ImportQueue::Decoder> sandboxDecoder();

} // namespace ImportQueueServices
} // namespace lumavert
