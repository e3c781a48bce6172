package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;

/**
 * A JVM of this one's width under -Xcheck:jni, run to its end with its
 * standard output and error kept apart; it fails the test when it exits
 * other than 0 or complains about JNI use.
 */
final class ProbeJvm {
    private final List<String> options = new ArrayList<String>();
    private final Map<String, String> environment = new HashMap<String, String>();

    /** Its output and error streams. */
    static final class Result {
        final String out;
        final String err;

        Result(String out, String err) {
            this.out = out;
            this.err = err;
        }

        @Override
        public String toString() {
            return "standard output:\n" + out + "standard error:\n" + err;
        }
    }

    ProbeJvm with(String... options) {
        this.options.addAll(Arrays.asList(options));
        return this;
    }

    /** An environment variable of the JVM; LD_LIBRARY_PATH is unset unless given. */
    ProbeJvm environment(String name, String value) {
        environment.put(name, value);
        return this;
    }

    Result run(Path scratch, String classPath, String mainClass, String... arguments) throws Exception {
        List<String> command = new ArrayList<String>();
        command.add(System.getProperty("java.home") + File.separator + "bin" + File.separator + "java");
        command.add("-Xcheck:jni");
        command.add("--enable-native-access=ALL-UNNAMED");
        command.addAll(options);
        command.add("-cp");
        command.add(classPath);
        command.add(mainClass);
        command.addAll(Arrays.asList(arguments));
        Path out = Files.createTempFile(scratch, "out", ".txt");
        Path err = Files.createTempFile(scratch, "err", ".txt");
        ProcessBuilder builder = new ProcessBuilder(command).redirectOutput(out.toFile()).redirectError(err.toFile());
        builder.environment().remove("LD_LIBRARY_PATH");
        builder.environment().putAll(environment);
        Process process = builder.start();
        assertTrue(process.waitFor(60, TimeUnit.SECONDS), "the JVM did not finish: " + command);
        Result result = new Result(read(out), read(err));
        assertEquals(0, process.exitValue(), result.toString());
        String all = result.out + result.err;
        assertFalse(all.contains("WARNING in native method") || all.contains("FATAL ERROR in native method"),
                result.toString());
        return result;
    }

    private static String read(Path file) throws IOException {
        return new String(Files.readAllBytes(file), StandardCharsets.UTF_8);
    }
}
