package vaxo.bench;

/** The stand-in client's controls, and client threads that deliver callbacks. */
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
     * Starts threadNanos.length client threads that each deliver perThread
     * messages (or events) through the registered trampoline, and returns the
     * wall time of all of it; each thread's own time goes to threadNanos.
     * -1 when no trampoline is registered.
     */
    static native long deliver(int kind, int perThread, byte[] message, long[] threadNanos);
}
