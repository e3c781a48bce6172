package vaxo.api.wrapper;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class BridgeExtractorTest {
    private static final byte[] CONTENT = "a library's bytes".getBytes(StandardCharsets.US_ASCII);

    @TempDir
    Path dir;

    @Test
    void extractsOnceAndReusesTheFileWhileItsContentMatches() throws IOException {
        File first = BridgeExtractor.extract(CONTENT, "libx.so", dir.toFile(), false);
        assertEquals("libx.so", first.getName());
        assertArrayEquals(CONTENT, Files.readAllBytes(first.toPath()));
        FileTime old = FileTime.fromMillis(1000000000000L);
        Files.setLastModifiedTime(first.toPath(), old);

        assertEquals(first, BridgeExtractor.extract(CONTENT, "libx.so", dir.toFile(), false));
        assertEquals(old, Files.getLastModifiedTime(first.toPath()), "reused, not written again");

        File other = BridgeExtractor.extract("other bytes".getBytes(StandardCharsets.US_ASCII), "libx.so",
                dir.toFile(), false);
        assertNotEquals(first.getParentFile(), other.getParentFile(), "named by content");
        assertArrayEquals(CONTENT, Files.readAllBytes(first.toPath()), "the first stays as it was");
    }

    @Test
    void aHalfWrittenFileInItsPlaceIsReplacedWhole() throws IOException {
        File extracted = BridgeExtractor.extract(CONTENT, "libx.so", dir.toFile(), false);
        Files.write(extracted.toPath(), new byte[] {CONTENT[0], CONTENT[1]});
        Path leftover = extracted.toPath().resolveSibling(".libx.so.123.part");
        Files.write(leftover, new byte[] {CONTENT[0]});

        assertEquals(extracted, BridgeExtractor.extract(CONTENT, "libx.so", dir.toFile(), false));
        assertArrayEquals(CONTENT, Files.readAllBytes(extracted.toPath()));
    }

    @Test
    void threadsExtractingAtOnceAllGetTheWholeFileAndLeaveNoPart() throws Exception {
        byte[] big = new byte[4 << 20];
        for (int i = 0; i < big.length; i++) {
            big[i] = (byte) (i * 31);
        }
        ExecutorService pool = Executors.newFixedThreadPool(8);
        try {
            List<Future<File>> results = new ArrayList<Future<File>>();
            for (int i = 0; i < 8; i++) {
                Callable<File> extraction = () -> BridgeExtractor.extract(big, "libx.so", dir.toFile(), false);
                results.add(pool.submit(extraction));
            }
            File expected = results.get(0).get();
            for (Future<File> result : results) {
                assertEquals(expected, result.get());
            }
            assertArrayEquals(big, Files.readAllBytes(expected.toPath()));
            try (Stream<Path> files = Files.walk(dir)) {
                assertEquals(1, files.filter(Files::isRegularFile).collect(Collectors.toList()).size());
            }
        } finally {
            pool.shutdown();
        }
    }

    @Test
    void thePrivateFolderIsTheUsersAlone() throws IOException {
        File folder = dir.resolve("vaxo-user").toFile();
        BridgeExtractor.extract(CONTENT, "libx.so", folder, true);
        assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(folder.toPath())));

        Files.setPosixFilePermissions(folder.toPath(), PosixFilePermissions.fromString("rwxrwxrwx"));
        BridgeExtractor.extract(CONTENT, "libx.so", folder, true);
        assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(folder.toPath())),
                "a folder of this user's that others could write is closed again");
    }

    @Test
    void aBridgeExtractedBeforeIsUsedFromAFolderNoLongerWritable() throws IOException {
        File folder = dir.resolve("vaxo-user").toFile();
        File extracted = BridgeExtractor.extract(CONTENT, "libx.so", folder, true);
        FileTime old = FileTime.fromMillis(1000000000000L);
        Files.setLastModifiedTime(extracted.toPath(), old);
        Files.setPosixFilePermissions(extracted.toPath().getParent(), PosixFilePermissions.fromString("r-x------"));
        Files.setPosixFilePermissions(folder.toPath(), PosixFilePermissions.fromString("r-x------"));
        try {
            assertEquals(extracted, BridgeExtractor.extract(CONTENT, "libx.so", folder, true));
            assertEquals(old, Files.getLastModifiedTime(extracted.toPath()), "used as it was");
            assertEquals("r-x------", PosixFilePermissions.toString(Files.getPosixFilePermissions(folder.toPath())));
        } finally {
            Files.setPosixFilePermissions(folder.toPath(), PosixFilePermissions.fromString("rwx------"));
            Files.setPosixFilePermissions(extracted.toPath().getParent(), PosixFilePermissions.fromString("rwx------"));
        }
    }

    @Test
    void aFolderThatCannotBeMadeFailsWithItsReason() throws IOException {
        Path notAFolder = Files.createFile(dir.resolve("file"));
        IOException failure = assertThrows(IOException.class,
                () -> BridgeExtractor.extract(CONTENT, "libx.so", notAFolder.resolve("sub").toFile(), false));
        assertTrue(String.valueOf(failure).contains(notAFolder.toString()), String.valueOf(failure));
    }
}
