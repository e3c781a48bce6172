package vaxo.bench;

/** The stand-in client's controls, and its delivery threads. */
final class Client {
    static final int MESSAGE = 0;
    static final int EVENT = 1;

    static {
        System.loadLibrary("64".equals(System.getProperty("sun.arch.data.model")) ? "vx_bench_jni64" : "vx_bench_jni");
    }

    private Client() {
    }

    static native void setRecording(boolean on);

    /** Back to the unscripted client, recording off. */
    static native void reset();

    /** vx_eval copies these bytes into the result buffer from now on. */
    static native boolean scriptEvalResult(byte[] bytes);

    /**
     * Has the stand-in's own threads deliver perThread messages (or events)
     * each through the registered trampoline; returns the wall time from
     * starting them to having joined them, or -1 when a delivery found no
     * trampoline.
     */
    static native long deliver(int kind, int threads, int perThread, byte[] message);
}
