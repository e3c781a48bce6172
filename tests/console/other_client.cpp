// Another client library, libvx64.so or libvx.so in a folder of its own: the
// console and the class must use it when LD_LIBRARY_PATH names that folder.
// Only its version differs visibly from the stand-in's.

#include "vx_client.h"

namespace {
constexpr int other_version_major = 9;
constexpr int other_version_minor = 1;
}  // namespace

extern "C" {

int VX_CALL vx_init(int) { return 0; }
int VX_CALL vx_uninit(void) { return 0; }
int VX_CALL vx_uninit_client(void) { return 0; }
int VX_CALL vx_stop_server(void) { return 0; }
int VX_CALL vx_get_pl(void) { return 0; }
int VX_CALL vx_get_plsize(void) { return 0; }
int VX_CALL vx_setDestPort(int) { return 0; }
int VX_CALL vx_setSrcPort(int) { return 0; }
int VX_CALL vx_setTimeout(int) { return 0; }
int VX_CALL vx_rehash(void) { return 0; }
int VX_CALL vx_version_major(void) { return other_version_major; }
int VX_CALL vx_version_minor(void) { return other_version_minor; }
int VX_CALL vx_is_server_started(void) { return 0; }
int VX_CALL vx_is_client_initialized(void) { return 0; }
int VX_CALL vx_init_client(const char*, int, int, int, int) { return 0; }
int VX_CALL vx_add_event_listener(const char*, int, int, int, int) { return 0; }
int VX_CALL vx_init_server(const char*, int) { return 0; }
int VX_CALL vx_remove_event_listener(const char*, int) { return 0; }
int VX_CALL vx_pingServer(const char*, int, int) { return 0; }
int VX_CALL vx_setDestHost(const char*) { return 0; }
int VX_CALL vx_setSrcHost(const char*) { return 0; }
int VX_CALL vx_exec(const char*) { return 0; }
int VX_CALL vx_eval(const char*, char* result) { result[0] = '\0'; return 0; }
int VX_CALL vx_format(const char*, char* result) { result[0] = '\0'; return 0; }
int VX_CALL vx_get_title(int, char*) { return 0; }
int VX_CALL vx_register_msg_callback(vx_msg_callback) { return 0; }
int VX_CALL vx_register_evt_callback(vx_evt_callback) { return 0; }

}
