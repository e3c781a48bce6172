package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import vaxo.standin.StandIn;

/**
 * System.exit while the client's threads are in the middle of delivering: the
 * process ends with the status asked for, with no crash and no complaint
 * about JNI use. Each case runs {@link #main} in a JVM of its own.
 */
class ExitDuringDeliveriesTest {
    private static final int CLIENT_THREADS = 8;
    /** More than can arrive before the exit: the run is still going when it comes. */
    private static final int DELIVERIES = 900000;
    /** Arrivals before the exit, so that every client thread is under way. */
    private static final int ARRIVALS_BEFORE_EXIT = 2000;
    private static final long WAIT_SECONDS = 60;
    /** What the program exits with when the exit it was asked for never came. */
    private static final int NO_EXIT_STATUS = 2;

    @ParameterizedTest(name = "System.exit({1}) from the {0}")
    @CsvSource({"main thread, 37", "listener, 41"})
    void theProcessEndsWithTheStatusAndNothingElse(String from, int status) throws Exception {
        Path work = Files.createTempDirectory("vx-exit");
        try {
            File output = work.resolve("output.txt").toFile();
            String java = System.getProperty("java.home") + File.separator + "bin" + File.separator + "java";
            Process child = new ProcessBuilder(java, "-Xcheck:jni", "-XX:ErrorFile=" + work.resolve("hs_err_pid%p.log"),
                    "-Djava.library.path=" + absolute(System.getProperty("java.library.path")),
                    "-Dvaxo.client.path=" + absolute(System.getProperty("vaxo.client.path")),
                    "-cp", absolute(System.getProperty("java.class.path")), ExitDuringDeliveriesTest.class.getName(), from,
                    Integer.toString(status))
                    .directory(work.toFile()).redirectErrorStream(true).redirectOutput(output).start();
            if (!child.waitFor(WAIT_SECONDS, TimeUnit.SECONDS)) {
                child.destroyForcibly().waitFor();
            }
            String printed = new String(Files.readAllBytes(output.toPath()), StandardCharsets.UTF_8);
            assertEquals(status, child.exitValue(), printed);
            assertFalse(printed.contains("WARNING in native method:"), printed);
            assertFalse(printed.contains("FATAL ERROR in native method:"), printed);
            String[] crashLogs = work.toFile().list((dir, name) -> name.startsWith("hs_err"));
            assertArrayEquals(new String[0], crashLogs, "crash logs in " + work + ":\n" + printed);
            assertTrue(printed.contains("deliveries under way"), printed);
        } finally {
            for (File f : work.toFile().listFiles()) {
                f.delete();
            }
            Files.delete(work);
        }
    }

    /** The path list with each entry made absolute, since the child runs in another folder. */
    private static String absolute(String paths) {
        StringBuilder result = new StringBuilder();
        for (String path : paths.split(File.pathSeparator)) {
            if (result.length() > 0) {
                result.append(File.pathSeparator);
            }
            result.append(new File(path).getAbsolutePath());
        }
        return result.toString();
    }

    /** main thread|listener STATUS: exits with STATUS from there while the client delivers. */
    public static void main(String[] args) throws Exception {
        boolean fromListener = args[0].equals("listener");
        int status = Integer.parseInt(args[1]);
        CountDownLatch underWay = new CountDownLatch(1);
        AtomicInteger arrivals = new AtomicInteger();
        Runnable arrived = () -> {
            if (arrivals.incrementAndGet() == ARRIVALS_BEFORE_EXIT) {
                System.out.println("deliveries under way: " + Arrays.asList(args));
                System.out.flush();
                if (fromListener) {
                    System.exit(status);
                }
                underWay.countDown();
            }
        };
        VAXOAPI.addMessageListener(text -> arrived.run());
        VAXOAPI.addEventListener(code -> arrived.run());
        VAXOAPI.register_msg_callback();
        VAXOAPI.register_evt_callback();
        StandIn.start(CLIENT_THREADS, DELIVERIES, StandIn.MESSAGES | StandIn.EVENTS,
                "exit ".getBytes(StandardCharsets.US_ASCII), true);
        if (underWay.await(WAIT_SECONDS, TimeUnit.SECONDS)) {
            System.exit(status);
        }
        System.exit(NO_EXIT_STATUS);
    }
}
