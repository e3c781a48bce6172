package vaxo.bench.ffm;

import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_INT;

import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.SymbolLookup;
import java.lang.invoke.MethodHandle;
import java.nio.charset.Charset;
import java.nio.file.Path;
import vaxo.bench.Alternative;
import vaxo.bench.Loop;

/**
 * The client functions through FFM downcalls, as a careful user would write
 * them: constant method handles, the command in a confined arena per call,
 * one reused result buffer (the benchmark calls it from one thread). The
 * client library's path comes from the property vx.bench.client.
 */
// Linking native code is what this class is for.
@SuppressWarnings("restricted")
public final class FfmClient implements Alternative {
    private static final Charset NATIVE = Charset.forName(System.getProperty("native.encoding"));
    private static final SymbolLookup CLIENT =
            SymbolLookup.libraryLookup(Path.of(System.getProperty("vx.bench.client")), Arena.global());
    private static final MethodHandle INIT = Linker.nativeLinker().downcallHandle(
            CLIENT.find("vx_init").orElseThrow(), FunctionDescriptor.of(JAVA_INT, JAVA_INT));
    private static final MethodHandle EVAL = Linker.nativeLinker().downcallHandle(
            CLIENT.find("vx_eval").orElseThrow(), FunctionDescriptor.of(JAVA_INT, ADDRESS, ADDRESS));
    private static final MemorySegment RESULT = Arena.global().allocate(RESULT_BUFFER_SIZE);

    @Override
    public String name() {
        return "FFM";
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
        return evaluate(command);
    }

    static int init(int value) {
        try {
            return (int) INIT.invokeExact(value);
        } catch (Throwable t) {
            throw new IllegalStateException(t);
        }
    }

    static String evaluate(String command) {
        try (Arena arena = Arena.ofConfined()) {
            int rc = (int) EVAL.invokeExact(arena.allocateFrom(command, NATIVE), RESULT);
            return rc == 0 ? RESULT.getString(0, NATIVE) : null;
        } catch (Throwable t) {
            throw new IllegalStateException(t);
        }
    }

    private static final class ForwardLoop implements Loop {
        @Override
        public long run(int n) {
            long sum = 0;
            for (int i = 0; i < n; i++) {
                sum += init(i);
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
                sum += evaluate(command).length();
            }
            return sum;
        }
    }
}
