package vaxo.standin;

/** The stand-in client library's controls, for tests. */
public final class StandIn {
    static {
        String model = System.getProperty("sun.arch.data.model");
        System.loadLibrary("64".equals(model) ? "vx_standin_control64" : "vx_standin_control");
    }

    private StandIn() {
    }

    public static native void reset();
    public static native void setRecording(boolean on);
    public static native String functionName(int function);
    public static native void scriptResult(int function, int result);
    public static native void unscriptResult(int function);
    /** False for a function without a text result, or more than 2047 bytes. */
    public static native boolean scriptText(int function, byte[] bytes);
    public static native int calls(int function);
    public static native int intArg(int function, int index);
    /** The last text argument as raw bytes, or null when there was none. */
    public static native byte[] textArg(int function);
    public static native boolean deliverMessageNow(byte[] bytes);
    public static native boolean deliverEventNow(int code);
    /** The code set of the process's LC_CTYPE locale. */
    public static native String codeset();
    /** What the loaded library's JNI_OnLoad answers to this VM. */
    public static native int onLoadVersion(String libraryPath);

    public static void scriptResult(ClientFunction function, int result) {
        scriptResult(function.ordinal(), result);
    }

    public static void scriptText(ClientFunction function, byte[] bytes) {
        if (!scriptText(function.ordinal(), bytes)) {
            throw new IllegalArgumentException("cannot script " + bytes.length + " bytes for " + function);
        }
    }

    public static int calls(ClientFunction function) {
        return calls(function.ordinal());
    }

    public static int intArg(ClientFunction function, int index) {
        return intArg(function.ordinal(), index);
    }

    public static byte[] textArg(ClientFunction function) {
        return textArg(function.ordinal());
    }

    /** Calls made to any client function since the last reset. */
    public static int totalCalls() {
        int total = 0;
        for (ClientFunction f : ClientFunction.values()) {
            total += calls(f.ordinal());
        }
        return total;
    }
}
