package vaxo.console;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.channels.SeekableByteChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.EnumSet;
import java.util.List;
import java.util.Set;

/**
 * The history file: one command a line in UTF-8, the user's own (0600).
 * Lines are appended as they are accepted, so a window closed or a console
 * killed keeps them; the file is cut to its last lines only on a clean exit.
 * The file is never rewritten from what was decoded: bytes that are not
 * UTF-8 (a hand edit, an older file) read as U+FFFD and stay as they are.
 */
final class HistoryFile {
    /** As many lines as shells keep by default. */
    static final int LINES = 500;
    private static final byte LINE_END = '\n';
    private static final Set<PosixFilePermission> OWNER_ONLY = PosixFilePermissions.fromString("rw-------");

    private final Path path;
    /** Said once: a history that cannot be saved says so at the first line, not at every one. */
    private boolean appendFailed;

    HistoryFile(Path path) {
        this.path = path;
    }

    /** The last lines; none when there is no file. What goes wrong is told on errors, and the file left alone. */
    List<String> read(PrintStream errors) {
        byte[] bytes;
        try {
            bytes = Files.readAllBytes(path);
            keepOwnerOnly();
        } catch (NoSuchFileException e) {
            return new ArrayList<>();
        } catch (IOException | RuntimeException e) {
            errors.println("vxconsole: history not read from " + path + ": " + e);
            return new ArrayList<>();
        }
        List<String> lines = new ArrayList<>();
        int start = startOfLastLines(bytes, LINES);
        for (int end = start; end <= bytes.length; ++end) {
            if (end == bytes.length || bytes[end] == LINE_END) {
                if (end > start) {
                    lines.add(new String(bytes, start, end - start, StandardCharsets.UTF_8));
                }
                start = end + 1;
            }
        }
        return lines;
    }

    /** Adds one line at the end, in one write, creating the file owner-only; the first failure is told on errors. */
    void append(String line, PrintStream errors) {
        byte[] bytes = (line + "\n").getBytes(StandardCharsets.UTF_8);
        try (SeekableByteChannel channel = Files.newByteChannel(path, EnumSet.of(StandardOpenOption.CREATE,
                StandardOpenOption.APPEND, StandardOpenOption.WRITE), ownerOnly())) {
            channel.write(ByteBuffer.wrap(bytes));
        } catch (IOException | RuntimeException e) {
            if (!appendFailed) {
                errors.println("vxconsole: could not save the line in the history " + path + ": " + e);
            }
            appendFailed = true;
        }
    }

    /** Cuts the file to its last lines, through an owner-only file that then replaces it; left alone when shorter. */
    void trim(PrintStream errors) {
        Path scratch = null;
        try {
            Path target = path.toRealPath();
            byte[] bytes = Files.readAllBytes(target);
            int start = startOfLastLines(bytes, LINES);
            if (start == 0) {
                return;
            }
            scratch = Files.createTempFile(target.getParent(), target.getFileName().toString(), ".new", ownerOnly());
            Files.write(scratch, Arrays.copyOfRange(bytes, start, bytes.length));
            Files.move(scratch, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            scratch = null;
        } catch (NoSuchFileException e) {
            // Nothing was saved.
        } catch (IOException | RuntimeException e) {
            errors.println("vxconsole: could not cut the history in " + path + " to its last " + LINES + " lines: " + e);
        } finally {
            if (scratch != null) {
                try {
                    Files.deleteIfExists(scratch);
                } catch (IOException ignored) {
                    // Nothing more to do about a scratch file that will not go.
                }
            }
        }
    }

    /** Where the last count lines of bytes start (0 when it has no more). */
    static int startOfLastLines(byte[] bytes, int count) {
        int end = bytes.length;
        if (end > 0 && bytes[end - 1] == LINE_END) {
            --end;
        }
        int seen = 0;
        for (int i = end - 1; i >= 0; --i) {
            if (bytes[i] == LINE_END && ++seen == count) {
                return i + 1;
            }
        }
        return 0;
    }

    /** A file made wider by hand or by an older console goes back to the user alone. */
    private void keepOwnerOnly() throws IOException {
        try {
            Set<PosixFilePermission> permissions = Files.getPosixFilePermissions(path);
            if (!OWNER_ONLY.containsAll(permissions)) {
                permissions.retainAll(OWNER_ONLY);
                Files.setPosixFilePermissions(path, permissions);
            }
        } catch (UnsupportedOperationException e) {
            // No POSIX permissions (Windows): the profile folder is the user's own.
        }
    }

    private FileAttribute<?>[] ownerOnly() {
        if (!path.getFileSystem().supportedFileAttributeViews().contains("posix")) {
            return new FileAttribute<?>[0];
        }
        return new FileAttribute<?>[] {PosixFilePermissions.asFileAttribute(OWNER_ONLY)};
    }
}
