package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.TestFactory;
import org.junit.jupiter.api.io.TempDir;

/**
 * A program that never asks whether the bridge loaded (app.FirstProgram
 * calls a native first, and retries once) still sees the cause: the class
 * writes it once to standard error when it initialises without its bridge,
 * unless -Dvaxo.quiet=true, and writes nothing when the bridge loads.
 */
@Tag("loading")
class UnaskedCauseTest {
    @TempDir
    static Path dir;

    @TestFactory
    Stream<DynamicTest> theCauseIsWrittenOnceToStandardErrorUnlessQuiet() throws Exception {
        String empty = Files.createDirectories(dir.resolve("empty")).toString();
        String classPath = System.getProperty("vx.test.apijar") + File.pathSeparator
                + System.getProperty("vx.test.testsjar");
        String noBridge = "-Dvaxo.library.path=" + empty;
        String cause = "vaxoapi: the bridge is not loaded, so its natives throw UnsatisfiedLinkError: no bridge "
                + NativePlatform.current().bridgeFile() + " for this " + NativePlatform.current().bits()
                + "-bit JVM: vaxo.library.path=\"" + empty + "\" holds none";
        Object[][] cases = {
            {"no bridge", new String[] {noBridge}, cause},
            {"no bridge, quiet", new String[] {noBridge, "-Dvaxo.quiet=true"}, null},
            {"the bridge loads", new String[] {"-Dvaxo.client.path=" + System.getProperty("vx.test.standindir"),
                "-Dvaxo.native.workdir=" + dir}, null},
        };
        return Arrays.stream(cases).map(c -> DynamicTest.dynamicTest((String) c[0], () -> {
            ProbeJvm.Result result = new ProbeJvm().with((String[]) c[1]).run(dir, classPath, "app.FirstProgram");
            String expected = (String) c[2];
            if (expected == null) {
                assertEquals("", result.err, result.toString());
                return;
            }
            String[] lines = result.err.split("\n");
            assertEquals(1, lines.length, "one line only:\n" + result);
            assertTrue(lines[0].startsWith(expected) && lines[0].endsWith("-Dvaxo.quiet=true leaves this line out)"),
                    "not \"" + expected + "...\":\n" + result);
        }));
    }
}
