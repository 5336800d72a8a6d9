// The PulseAudio functions the app calls, each opening its library on the first call (platform/LazyLibrary.h):
// the island's first frame plays and records nothing.
#include "platform/LazyLibrary.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>
#include <pulse/simple.h>
#include <pulse/stream.h>

namespace {
// Home of the asynchronous calls: contexts, main loops, operations and streams. The name carries
// the library's major version because that is the file a system has for running programs; the
// plain .so name usually comes only with development packages. The number also ties the forwarders
// to the binary interface that the headers above declare, so it may change only together with
// them.
constexpr const char* kPulse = "libpulse.so.0";
// The blocking calls live in a library of their own, which is itself built on the one above. Only
// opening, reading and freeing are forwarded from it, so sound can be recorded this way but not
// played: writing goes through pa_stream_write. A forwarder that named the wrong one of these two
// constants would still compile, and the mistake would show only when the function is looked up.
constexpr const char* kPulseSimple = "libpulse-simple.so.0";
}  // namespace

extern "C" {

// Each entry names the library, the return type, the function, its parameters and then the
// arguments to pass on. The inner parentheses keep a list with commas together as one macro
// argument; a function without parameters has (void) and (). Arguments must repeat the parameters
// in the same order: two of one type, such as server and name in pa_simple_new, could be swapped
// without a compile error. C linkage gives the forwarders the plain names that the Pulse headers
// declare, so callers use those headers as usual. A further Pulse function needs its own entry
// here to be opened on first use.
GLIMMET_FORWARD(kPulse, int, pa_context_connect,
                (pa_context * c, const char* server, pa_context_flags_t flags, const pa_spawn_api* api),
                (c, server, flags, api))
GLIMMET_FORWARD(kPulse, void, pa_context_disconnect, (pa_context * c), (c))
GLIMMET_FORWARD(kPulse, pa_context_state_t, pa_context_get_state, (const pa_context* c), (c))
GLIMMET_FORWARD(kPulse, pa_context*, pa_context_new, (pa_mainloop_api * mainloop, const char* name), (mainloop, name))
GLIMMET_FORWARD(kPulse, pa_time_event*, pa_context_rttime_new,
                (const pa_context* c, pa_usec_t usec, pa_time_event_cb_t cb, void* userdata), (c, usec, cb, userdata))
GLIMMET_FORWARD(kPulse, void, pa_context_rttime_restart, (const pa_context* c, pa_time_event* e, pa_usec_t usec),
                (c, e, usec))
GLIMMET_FORWARD(kPulse, pa_operation*, pa_context_set_sink_input_mute,
                (pa_context * c, uint32_t idx, int mute, pa_context_success_cb_t cb, void* userdata),
                (c, idx, mute, cb, userdata))
GLIMMET_FORWARD(kPulse, void, pa_context_set_state_callback,
                (pa_context * c, pa_context_notify_cb_t cb, void* userdata), (c, cb, userdata))
GLIMMET_FORWARD(kPulse, void, pa_context_unref, (pa_context * c), (c))
GLIMMET_FORWARD(kPulse, void, pa_mainloop_free, (pa_mainloop * m), (m))
GLIMMET_FORWARD(kPulse, pa_mainloop_api*, pa_mainloop_get_api, (pa_mainloop * m), (m))
GLIMMET_FORWARD(kPulse, int, pa_mainloop_iterate, (pa_mainloop * m, int block, int* retval), (m, block, retval))
GLIMMET_FORWARD(kPulse, pa_mainloop*, pa_mainloop_new, (void), ())
GLIMMET_FORWARD(kPulse, void, pa_mainloop_wakeup, (pa_mainloop * m), (m))
GLIMMET_FORWARD(kPulse, void, pa_operation_unref, (pa_operation * o), (o))
GLIMMET_FORWARD(kPulse, pa_usec_t, pa_rtclock_now, (void), ())
GLIMMET_FORWARD(kPulse, int, pa_stream_connect_playback,
                (pa_stream * s, const char* dev, const pa_buffer_attr* attr, pa_stream_flags_t flags,
                 const pa_cvolume* volume, pa_stream* sync_stream),
                (s, dev, attr, flags, volume, sync_stream))
GLIMMET_FORWARD(kPulse, int, pa_stream_disconnect, (pa_stream * s), (s))
GLIMMET_FORWARD(kPulse, uint32_t, pa_stream_get_index, (const pa_stream* s), (s))
GLIMMET_FORWARD(kPulse, pa_stream_state_t, pa_stream_get_state, (const pa_stream* p), (p))
GLIMMET_FORWARD(kPulse, int, pa_stream_get_time, (pa_stream * s, pa_usec_t* r_usec), (s, r_usec))
GLIMMET_FORWARD(kPulse, pa_stream*, pa_stream_new,
                (pa_context * c, const char* name, const pa_sample_spec* ss, const pa_channel_map* map),
                (c, name, ss, map))
GLIMMET_FORWARD(kPulse, void, pa_stream_set_state_callback, (pa_stream * s, pa_stream_notify_cb_t cb, void* userdata),
                (s, cb, userdata))
GLIMMET_FORWARD(kPulse, void, pa_stream_set_write_callback, (pa_stream * p, pa_stream_request_cb_t cb, void* userdata),
                (p, cb, userdata))
GLIMMET_FORWARD(kPulse, void, pa_stream_unref, (pa_stream * s), (s))
GLIMMET_FORWARD(kPulse, int, pa_stream_write,
                (pa_stream * p, const void* data, size_t nbytes, pa_free_cb_t free_cb, int64_t offset,
                 pa_seek_mode_t seek),
                (p, data, nbytes, free_cb, offset, seek))

GLIMMET_FORWARD(kPulseSimple, void, pa_simple_free, (pa_simple * s), (s))
GLIMMET_FORWARD(kPulseSimple, pa_simple*, pa_simple_new,
                (const char* server, const char* name, pa_stream_direction_t dir, const char* dev,
                 const char* stream_name, const pa_sample_spec* ss, const pa_channel_map* map,
                 const pa_buffer_attr* attr, int* error),
                (server, name, dir, dev, stream_name, ss, map, attr, error))
GLIMMET_FORWARD(kPulseSimple, int, pa_simple_read, (pa_simple * s, void* data, size_t bytes, int* error),
                (s, data, bytes, error))

}  // extern "C"
