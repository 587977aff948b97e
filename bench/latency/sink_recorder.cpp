// Records what a PulseAudio sink plays, from its monitor, and says when the
// sink played it, on CLOCK_MONOTONIC (PulseAudio's own clock):
//
//   sink_recorder MONITOR RAW_FILE CLOCK_FILE
//
// RAW_FILE gets the sound as s16le stereo at 44.1 kHz. A monitor's sound is
// continuous, silence included, so recorded frame n was played at
// frame0 + n / 44100 s. Each read gives an estimate of frame0 from the
// stream's latency, which for a monitor is signed (the sink renders ahead of
// what it plays): CLOCK_FILE gets a line "FRAMES FRAME0_NS" for each read,
// FRAMES being those recorded by then. The estimates settle once the sink
// has found its latency, within a second of the start; a sound's time is best
// taken from those of the reads just after it. On SIGTERM or SIGINT the
// recorder prints how many frames it recorded, and how often the recording
// itself fell behind (overflows: then frames are lost and the mapping fails).
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint8_t kChannels = 2;
constexpr std::uint32_t kFrameBytes = 2 * kChannels;
// Reads of 20 ms, as a recorder asks of a sound server by default.
constexpr std::uint32_t kFragmentFrames = kRate / 50;

struct Recording {
  std::FILE* file = nullptr;
  std::FILE* clock = nullptr;
  std::uint64_t frames = 0;
  int overflows = 0;
  bool failed = false;
};

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void OnRead(pa_stream* stream, std::size_t /*bytes*/, void* userdata) {
  auto& recording = *static_cast<Recording*>(userdata);
  const std::int64_t now = NowNs();
  const void* data = nullptr;
  std::size_t length = 0;
  while (pa_stream_readable_size(stream) > 0) {
    if (pa_stream_peek(stream, &data, &length) < 0 || length == 0) break;
    // A hole (no data) cannot come from a monitor; it would break the count.
    if (data == nullptr) {
      recording.failed = true;
    } else {
      std::fwrite(data, 1, length, recording.file);
      recording.frames += length / kFrameBytes;
    }
    pa_stream_drop(stream);
  }
  // The bench reads the file as it grows, to wait for sound and for silence.
  std::fflush(recording.file);
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) != 0) return;
  // The last frame read was played `latency` ago (or is still to play).
  const std::int64_t signedLatencyNs =
      (negative != 0 ? -1 : 1) * static_cast<std::int64_t>(latency) * 1000;
  const std::int64_t lastPlayedNs = now - signedLatencyNs;
  const auto framesNs = static_cast<std::int64_t>(recording.frames * 1'000'000'000 / kRate);
  std::fprintf(recording.clock, "%llu %lld\n", static_cast<unsigned long long>(recording.frames),
               static_cast<long long>(lastPlayedNs - framesNs));
  std::fflush(recording.clock);
}

void OnOverflow(pa_stream* /*stream*/, void* userdata) {
  ++static_cast<Recording*>(userdata)->overflows;
}

void OnStreamState(pa_stream* stream, void* userdata) {
  if (pa_stream_get_state(stream) == PA_STREAM_FAILED) {
    std::fprintf(stderr, "sink_recorder: the recording failed: %s\n",
                 pa_strerror(pa_context_errno(pa_stream_get_context(stream))));
    static_cast<pa_mainloop_api*>(userdata)->quit(static_cast<pa_mainloop_api*>(userdata), 1);
  }
}

struct Connection {
  pa_mainloop_api* api = nullptr;
  const char* monitor = nullptr;
  Recording* recording = nullptr;
  pa_stream* stream = nullptr;
};

void StartRecording(pa_context* context, Connection& connection) {
  const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, kChannels};
  connection.stream = pa_stream_new(context, "sink recorder", &format, nullptr);
  pa_stream_set_read_callback(connection.stream, OnRead, connection.recording);
  pa_stream_set_overflow_callback(connection.stream, OnOverflow, connection.recording);
  pa_stream_set_state_callback(connection.stream, OnStreamState, connection.api);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.fragsize = kFragmentFrames * kFrameBytes;
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_record(connection.stream, connection.monitor, &attributes, flags) < 0) {
    std::fprintf(stderr, "sink_recorder: cannot record %s\n", connection.monitor);
    connection.api->quit(connection.api, 1);
  }
}

void OnContextState(pa_context* context, void* userdata) {
  auto& connection = *static_cast<Connection*>(userdata);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      StartRecording(context, connection);
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      std::fprintf(stderr, "sink_recorder: no sound server: %s\n",
                   pa_strerror(pa_context_errno(context)));
      connection.api->quit(connection.api, 1);
      break;
    default:
      break;
  }
}

void OnStopSignal(pa_mainloop_api* api, pa_signal_event* /*event*/, int /*signal*/,
                  void* /*userdata*/) {
  api->quit(api, 0);
}

void PrintSummary(const Recording& recording) {
  std::printf("frames=%llu\noverflows=%d\nholes=%d\n",
              static_cast<unsigned long long>(recording.frames), recording.overflows,
              recording.failed ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sink_recorder MONITOR RAW_FILE CLOCK_FILE\n");
    return 2;
  }
  Recording recording;
  recording.file = std::fopen(argv[2], "wb");
  recording.clock = std::fopen(argv[3], "w");
  if (recording.file == nullptr || recording.clock == nullptr) {
    std::perror("sink_recorder");
    return 1;
  }
  pa_mainloop* mainloop = pa_mainloop_new();
  Connection connection{pa_mainloop_get_api(mainloop), argv[1], &recording, nullptr};
  pa_signal_init(connection.api);
  pa_signal_new(SIGTERM, OnStopSignal, nullptr);
  pa_signal_new(SIGINT, OnStopSignal, nullptr);
  pa_context* context = pa_context_new(connection.api, "sink recorder");
  pa_context_set_state_callback(context, OnContextState, &connection);
  pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
  int status = 0;
  pa_mainloop_run(mainloop, &status);
  std::fclose(recording.file);
  std::fclose(recording.clock);
  PrintSummary(recording);
  if (connection.stream != nullptr) pa_stream_unref(connection.stream);
  pa_context_set_state_callback(context, nullptr, nullptr);
  pa_context_disconnect(context);
  pa_context_unref(context);
  pa_signal_done();
  pa_mainloop_free(mainloop);
  return status;
}
