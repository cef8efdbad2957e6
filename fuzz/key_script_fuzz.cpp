// The key-script reader: the input is a script for kravtool run, or a
// recording with its header. A script that reads is played into a headless
// host under a program that waits for keys until the run's time limit;
// every event's time must fit the clock, and the run must end.
#include "fuzz/fuzz_support.h"
#include "host/headless/key_script.h"
#include "host/replay/recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  std::string error;
  const std::string_view input = fuzz::bytesOf(data, size);
  // A recording is read with its header; its error is one line too.
  std::optional<std::vector<ScriptEvent>> events;
  if (isRecording(input)) {
    auto recording = readRecording(input, error);
    if (!recording) {
      if (error.empty() || error.find('\n') != std::string::npos) fuzz::finding("a recording's error that is not one line");
      return 0;
    }
    if (recording->header.program != "KRAV" && recording->header.program != "KRAV-SET")
      fuzz::finding("a recording of no program");
    events = std::move(recording->events);
  } else {
    events = parseKeyScript(input, error);
  }
  if (!events) {
    if (error.rfind("line ", 0) != 0) fuzz::finding("an error that names no line");
    return 0;
  }
  for (const ScriptEvent& e : *events) {
    if (e.time < 0 || e.every < 0 || e.heldFor < 0 || e.count < 1) fuzz::finding("an event with a negative time or count");
    if (e.verb == ScriptEvent::Verb::Key && e.every > 0 && (HeadlessHost::kNever - e.time) / e.every < e.count - 1)
      fuzz::finding("repeated presses beyond the clock's range");
  }
  fuzz::Machine m(30 * kSecond);
  m.host.addScript(*events);
  fuzz::expectedOutcomes([&] {
    for (int keys = 0; keys < 100000; ++keys) m.p.waitKey();
    fuzz::finding("the run did not end at its time limit");
  });
  return 0;
}
