package vaxo.api.wrapper;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.channels.OverlappingFileLockException;
import java.nio.file.AccessDeniedException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * A JVM holds a shared lock on a file in each extracted folder it uses, for
 * as long as it runs; a folder of another name whose lock nobody holds is
 * left over from an earlier release or a JVM gone, and is removed. Closing
 * any channel of a file drops every lock this process holds on it, so a
 * channel that may share a file with a lock of this JVM is never closed.
 */
final class FolderLock {
    static final String FILE = ".lock";
    /** A part older than this was left by a JVM that died writing it: a whole write takes milliseconds. */
    private static final long PART_AGE_MILLIS = 60000;

    private static final List<FileChannel> kept = new ArrayList<FileChannel>();
    private static final Set<Path> held = new HashSet<Path>();

    private FolderLock() {
    }

    /**
     * Holds the folder's lock until the JVM exits.
     *
     * @return false when the folder was removed meanwhile, by a JVM that
     *     found it unused before this one's lock: make it again
     */
    static synchronized boolean hold(Path folder) throws IOException {
        if (held.contains(folder)) {
            return true;
        }
        Path file = folder.resolve(FILE);
        FileChannel channel;
        try {
            channel = FileChannel.open(file, StandardOpenOption.CREATE, StandardOpenOption.READ,
                    StandardOpenOption.WRITE);
        } catch (NoSuchFileException removed) {
            return false;
        } catch (AccessDeniedException readOnly) {
            // A folder this user made read-only: no other JVM can remove it either.
            return true;
        }
        kept.add(channel);
        try {
            channel.lock(0, Long.MAX_VALUE, true);
        } catch (OverlappingFileLockException thisJvm) {
            // Another copy of this class, in another class loader, holds it.
            return true;
        }
        if (!Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            return false;
        }
        held.add(folder);
        return true;
    }

    /**
     * Removes from {@code parent} every folder of this user's other than
     * {@code inUse} whose lock nobody holds, and parts in {@code inUse} that
     * a JVM left half-written. What cannot be removed stays.
     */
    static void removeUnused(Path parent, Path inUse, FolderTrust trust) {
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(parent)) {
            for (Path entry : entries) {
                if (!entry.equals(inUse) && Files.isDirectory(entry, LinkOption.NOFOLLOW_LINKS)
                        && trust.owns(entry)) {
                    removeIfUnused(entry);
                }
            }
        } catch (IOException | RuntimeException e) {
            // Cleaning is a courtesy: the load goes on.
        }
        long old = System.currentTimeMillis() - PART_AGE_MILLIS;
        try (DirectoryStream<Path> parts = Files.newDirectoryStream(inUse, "*.part")) {
            for (Path part : parts) {
                if (Files.getLastModifiedTime(part, LinkOption.NOFOLLOW_LINKS).toMillis() < old) {
                    Files.deleteIfExists(part);
                }
            }
        } catch (IOException | RuntimeException e) {
            // As above.
        }
    }

    private static void removeIfUnused(Path folder) throws IOException {
        Path file = folder.resolve(FILE);
        FileChannel channel = null;
        FileLock lock = null;
        if (Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            channel = FileChannel.open(file, StandardOpenOption.READ, StandardOpenOption.WRITE);
            try {
                lock = channel.tryLock();
            } catch (OverlappingFileLockException thisJvm) {
                synchronized (FolderLock.class) {
                    kept.add(channel);
                }
                return;
            }
            if (lock == null) {
                channel.close();
                return;
            }
        }
        try {
            // The lock goes last, so that a JVM waiting for it finds it gone.
            try (DirectoryStream<Path> files = Files.newDirectoryStream(folder)) {
                for (Path entry : files) {
                    if (!entry.equals(file)) {
                        Files.deleteIfExists(entry);
                    }
                }
            }
            Files.deleteIfExists(file);
            Files.deleteIfExists(folder);
        } finally {
            if (channel != null) {
                channel.close();
            }
        }
    }
}
