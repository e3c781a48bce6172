package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class LoadTest {
    /** Touches the class, so that it loads the bridge, shows why it did not, and calls a native. */
    public static final class Probe {
        public static void main(String[] args) {
            System.out.println("available " + VAXOAPI.isAvailable());
            if (VAXOAPI.unavailabilityCause() != null) {
                VAXOAPI.unavailabilityCause().printStackTrace(System.out);
            }
            System.out.println("version " + VAXOAPI.vx_version_major());
        }
    }

    @Test
    void bridgeWithoutItsClientLibraryFailsToLoadAndSaysWhy(@TempDir Path dir) throws Exception {
        String bridge = System.mapLibraryName(VAXOAPI.bridgeLibraryName());
        String client = System.mapLibraryName(VAXOAPI.clientLibraryName());
        Files.copy(new File(System.getProperty("vx.test.libdir"), bridge).toPath(), dir.resolve(bridge),
                StandardCopyOption.REPLACE_EXISTING);
        String java = System.getProperty("java.home") + File.separator + "bin" + File.separator + "java";
        ProcessBuilder builder = new ProcessBuilder(java, "-Djava.library.path=" + dir,
                "-cp", System.getProperty("java.class.path"), Probe.class.getName());
        builder.environment().remove("LD_LIBRARY_PATH");
        builder.redirectErrorStream(true);
        Process process = builder.start();
        String output = readAll(process.getInputStream());
        assertTrue(process.waitFor(60, TimeUnit.SECONDS), "probe did not finish");
        assertNotEquals(0, process.exitValue(), output);
        assertTrue(output.contains(bridge), output);
        assertTrue(output.contains("java.library.path=" + dir), output);
        assertTrue(output.contains(client), output);
    }

    @Test
    void onWindowsTheClientLibrarysOwnFailureIsKeptToo(@TempDir Path dir) throws Exception {
        // The class's Windows path, taken on this system: neither library is on the path.
        String java = System.getProperty("java.home") + File.separator + "bin" + File.separator + "java";
        ProcessBuilder builder = new ProcessBuilder(java, "-Dos.name=Windows 10", "-Djava.library.path=" + dir,
                "-cp", System.getProperty("java.class.path"), Probe.class.getName());
        builder.redirectErrorStream(true);
        Process process = builder.start();
        String output = readAll(process.getInputStream());
        assertTrue(process.waitFor(60, TimeUnit.SECONDS), "probe did not finish");
        assertNotEquals(0, process.exitValue(), output);
        assertTrue(output.contains("Caused by: java.lang.UnsatisfiedLinkError: no " + VAXOAPI.bridgeLibraryName() + " "),
                output);
        assertTrue(output.contains("Suppressed: java.lang.UnsatisfiedLinkError: no " + VAXOAPI.clientLibraryName() + " "),
                output);
    }

    private static String readAll(InputStream in) throws Exception {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[4096];
        for (int n; (n = in.read(buffer)) > 0; ) {
            out.write(buffer, 0, n);
        }
        return out.toString("UTF-8");
    }
}
