package vaxo.standin;

/** The client functions, in the stand-in's order. */
public enum ClientFunction {
    vx_init, vx_uninit, vx_uninit_client, vx_stop_server, vx_get_pl,
    vx_get_plsize, vx_setDestPort, vx_setSrcPort, vx_setTimeout, vx_rehash,
    vx_version_major, vx_version_minor, vx_is_server_started,
    vx_is_client_initialized, vx_init_client, vx_init_server, vx_exec,
    vx_eval, vx_format, vx_register_msg_callback, vx_register_evt_callback,
    vx_add_event_listener, vx_remove_event_listener, vx_pingServer,
    vx_get_title, vx_setDestHost, vx_setSrcHost
}
