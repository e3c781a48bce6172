package vaxo.api.wrapper;

import java.util.concurrent.CopyOnWriteArrayList;

/**
 * The client library, reached through the native bridge: {@code vx_java64} in
 * 64-bit JVMs and {@code vx_java} in 32-bit ones, found on
 * {@code java.library.path}. Each bridge needs its client library
 * ({@code vx64} or {@code vx}): beside the bridge, or where the system loader
 * looks ({@code LD_LIBRARY_PATH} on Linux, {@code PATH} on Windows).
 *
 * <p>Every method may be called from any thread. Command text is converted to
 * the process's local code page; host names are passed as the JVM's modified
 * UTF-8. A null string argument throws {@link NullPointerException} and does
 * not reach the client library.
 *
 * <p>Messages and events arrive on the client library's own threads once
 * {@link #register_msg_callback()} and {@link #register_evt_callback()} have
 * run. Listeners are called in the order they were added; a listener that
 * throws is reported to the thread's uncaught-exception handler and does not
 * stop the others.
 */
public final class VAXOAPI {
    /** What {@link #exec}, and {@link #get_last_error} after eval or format, report when the text could not be converted and the client was not called. */
    public static final int CONVERSION_FAILED = -1;

    /** Receives the client library's text messages. */
    public interface MessageListener {
        void onMessage(String text);
    }

    /** Receives the client library's integer events. */
    public interface EventListener {
        void onEvent(int code);
    }

    private static final CopyOnWriteArrayList<MessageListener> messageListeners =
            new CopyOnWriteArrayList<MessageListener>();
    private static final CopyOnWriteArrayList<EventListener> eventListeners =
            new CopyOnWriteArrayList<EventListener>();

    static {
        loadBridge();
    }

    private VAXOAPI() {
    }

    /** The bridge library's name for this JVM's data model. */
    public static String bridgeLibraryName() {
        return is64Bit() ? "vx_java64" : "vx_java";
    }

    /** The client library's name for this JVM's data model. */
    public static String clientLibraryName() {
        return is64Bit() ? "vx64" : "vx";
    }

    private static boolean is64Bit() {
        String model = System.getProperty("sun.arch.data.model");
        if (model != null) {
            return model.equals("64");
        }
        return System.getProperty("os.arch", "").contains("64");
    }

    private static void loadBridge() {
        String name = bridgeLibraryName();
        if (System.getProperty("os.name", "").startsWith("Windows")) {
            // Windows does not look beside a DLL for its imports, but it does
            // reuse a module already loaded under that name.
            try {
                System.loadLibrary(clientLibraryName());
            } catch (UnsatisfiedLinkError notOnLibraryPath) {
                // The system loader may still find it on PATH.
            }
        }
        try {
            System.loadLibrary(name);
        } catch (UnsatisfiedLinkError e) {
            UnsatisfiedLinkError error = new UnsatisfiedLinkError(
                    "cannot load the bridge " + System.mapLibraryName(name)
                    + " from java.library.path=" + System.getProperty("java.library.path")
                    + "; it needs the client library " + System.mapLibraryName(clientLibraryName())
                    + " beside it or where the system loader looks (LD_LIBRARY_PATH, or PATH on Windows): "
                    + e.getMessage());
            error.initCause(e);
            throw error;
        }
    }

    public static void addMessageListener(MessageListener listener) {
        if (listener == null) {
            throw new NullPointerException("listener == null");
        }
        messageListeners.add(listener);
    }

    public static void removeMessageListener(MessageListener listener) {
        messageListeners.remove(listener);
    }

    public static void addEventListener(EventListener listener) {
        if (listener == null) {
            throw new NullPointerException("listener == null");
        }
        eventListeners.add(listener);
    }

    public static void removeEventListener(EventListener listener) {
        eventListeners.remove(listener);
    }

    // Called by the bridge on the client library's threads. Nothing may
    // escape into native code.
    private static void message_callback(String text) {
        for (MessageListener listener : messageListeners) {
            try {
                listener.onMessage(text);
            } catch (Throwable t) {
                reportListenerFailure(t);
            }
        }
    }

    private static void event_callback(int code) {
        for (EventListener listener : eventListeners) {
            try {
                listener.onEvent(code);
            } catch (Throwable t) {
                reportListenerFailure(t);
            }
        }
    }

    private static void reportListenerFailure(Throwable failure) {
        try {
            Thread thread = Thread.currentThread();
            thread.getUncaughtExceptionHandler().uncaughtException(thread, failure);
        } catch (Throwable ignored) {
            // The handler failed too; the client's thread must still go on.
        }
    }

    public static native int init(int value);
    public static native int uninit();
    public static native int uninit_client();
    public static native int stop_server();
    /** The client's last error code from exec, eval or format; 0 when the last of them succeeded. */
    public static native int get_last_error();
    public static native int get_pl();
    public static native int get_plsize();
    public static native int setDestPort(int port);
    public static native int setSrcPort(int port);
    public static native int setTimeout(int timeout);
    public static native int rehash();
    public static native int vx_version_major();
    public static native int vx_version_minor();
    public static native int vx_is_server_started();
    public static native int vx_is_client_initialized();
    public static native int init_client(String host, int a, int b, int c, int d);
    public static native int init_server(String host, int port);
    /** Runs a command; returns the client's code, which {@link #get_last_error} also reports. */
    public static native int exec(String command);
    /** The result, or null: then {@link #get_last_error} is 0 for an empty result, else the error. */
    public static native String eval(String command);
    /** As {@link #eval}, for a format string. */
    public static native String format(String format);
    public static native int register_msg_callback();
    public static native int register_evt_callback();
    public static native int add_event_listener(String host, int a, int b, int c, int d);
    public static native int remove_event_listener(String host, int id);
    public static native boolean pingServer(String host, int port, int timeout);
    /** The title, or null when there is none. */
    public static native String get_title(int index);
    public static native void setDestHost(String host);
    public static native void setSrcHost(String host);
}
