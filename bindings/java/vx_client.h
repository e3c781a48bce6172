#ifndef VX_CLIENT_H
#define VX_CLIENT_H

// What the bridge calls in the client library (vx in 32-bit processes, vx64
// in 64-bit ones). Text is NUL-terminated and valid only during the call.

#if defined(_WIN32) && !defined(_WIN64)
#define VX_CALL __stdcall
#else
#define VX_CALL
#endif

#ifdef VX_CLIENT_BUILD
#if defined(_WIN32)
#define VX_CLIENT_API  // exported through the .def file, undecorated
#else
#define VX_CLIENT_API __attribute__((visibility("default")))
#endif
#else
#define VX_CLIENT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The buffer that vx_eval, vx_format and vx_get_title fill: at most 2047
// bytes of text and the NUL.
enum { vx_result_buffer_size = 2048 };

typedef void (VX_CALL *vx_msg_callback)(const char* text);
typedef void (VX_CALL *vx_evt_callback)(int code);

VX_CLIENT_API int VX_CALL vx_init(int value);
VX_CLIENT_API int VX_CALL vx_uninit(void);
VX_CLIENT_API int VX_CALL vx_uninit_client(void);
VX_CLIENT_API int VX_CALL vx_stop_server(void);
VX_CLIENT_API int VX_CALL vx_get_pl(void);
VX_CLIENT_API int VX_CALL vx_get_plsize(void);
VX_CLIENT_API int VX_CALL vx_setDestPort(int port);
VX_CLIENT_API int VX_CALL vx_setSrcPort(int port);
VX_CLIENT_API int VX_CALL vx_setTimeout(int timeout);
VX_CLIENT_API int VX_CALL vx_rehash(void);
VX_CLIENT_API int VX_CALL vx_version_major(void);
VX_CLIENT_API int VX_CALL vx_version_minor(void);
VX_CLIENT_API int VX_CALL vx_is_server_started(void);
VX_CLIENT_API int VX_CALL vx_is_client_initialized(void);

VX_CLIENT_API int VX_CALL vx_init_client(const char* host, int a, int b, int c, int d);
VX_CLIENT_API int VX_CALL vx_add_event_listener(const char* host, int a, int b, int c, int d);
VX_CLIENT_API int VX_CALL vx_init_server(const char* host, int port);
VX_CLIENT_API int VX_CALL vx_remove_event_listener(const char* host, int id);
// Only the low byte of the result counts: non-zero means reachable.
VX_CLIENT_API int VX_CALL vx_pingServer(const char* host, int port, int timeout);
VX_CLIENT_API int VX_CALL vx_setDestHost(const char* host);
VX_CLIENT_API int VX_CALL vx_setSrcHost(const char* host);

// Command text is in the local code page.
VX_CLIENT_API int VX_CALL vx_exec(const char* command);
// 0 on success, the result then in the buffer (possibly empty); else an error code.
VX_CLIENT_API int VX_CALL vx_eval(const char* command, char* result);
VX_CLIENT_API int VX_CALL vx_format(const char* format, char* result);
// Non-zero when the buffer holds the title, 0 when there is none.
VX_CLIENT_API int VX_CALL vx_get_title(int index, char* result);

// The callbacks may be called on any thread, at any time after registration.
VX_CLIENT_API int VX_CALL vx_register_msg_callback(vx_msg_callback callback);
VX_CLIENT_API int VX_CALL vx_register_evt_callback(vx_evt_callback callback);

#ifdef __cplusplus
}
#endif

#endif
