package vaxo.bench;

import com.sun.jna.Memory;
import com.sun.jna.Native;
import com.sun.jna.NativeLibrary;
import com.sun.jna.Pointer;

/**
 * The client functions through JNA's direct mapping, as a careful user would
 * write it: JNA converts the String in the JVM's native encoding, and one
 * result buffer is reused (the benchmark calls it from one thread).
 */
final class JnaClient implements Alternative {
    private static Memory result;

    static native int vx_init(int value);

    static native int vx_eval(String command, Pointer result);

    /** Throws when JNA cannot load here, e.g. without its dispatch library for this JVM. */
    JnaClient(String clientLibraryPath) {
        Native.register(JnaClient.class, NativeLibrary.getInstance(clientLibraryPath));
        result = new Memory(RESULT_BUFFER_SIZE);
    }

    @Override
    public String name() {
        return "JNA";
    }

    @Override
    public Loop forward() {
        return new ForwardLoop();
    }

    @Override
    public Loop eval(String command) {
        return new EvalLoop(command);
    }

    @Override
    public String evalOnce(String command) {
        return vx_eval(command, result) == 0 ? result.getString(0) : null;
    }

    private static final class ForwardLoop implements Loop {
        @Override
        public long run(int n) {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += vx_init(i);
            }
            return sum;
        }
    }

    private static final class EvalLoop implements Loop {
        private final String command;

        EvalLoop(String command) {
            this.command = command;
        }

        @Override
        public long run(int n) {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += vx_eval(command, result) == 0 ? result.getString(0).length() : -1;
            }
            return sum;
        }
    }
}
