package vaxo.api.wrapper;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserPrincipal;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.HashSet;
import java.util.Set;

/**
 * Puts a library held by the jar into a folder of files named by their
 * content: {@code FOLDER/DIGEST/NAME}, DIGEST being the start of the
 * content's SHA-256. A file is written beside its place and moved there in one
 * step, so a JVM that starts at the same time finds either nothing or a whole
 * file; one already there is used only when its content has that digest.
 */
final class BridgeExtractor {
    private static final Set<PosixFilePermission> OWNER_ONLY = PosixFilePermissions.fromString("rwx------");
    private static final int DIGEST_CHARS = 32;
    private static final boolean POSIX = FileSystems.getDefault().supportedFileAttributeViews().contains("posix");

    private BridgeExtractor() {
    }

    /** The per-user folder under {@code java.io.tmpdir}. */
    static File defaultFolder() {
        String user = String.valueOf(NativePlatform.property("user.name")).replaceAll("[^A-Za-z0-9._-]", "_");
        return new File(String.valueOf(NativePlatform.property("java.io.tmpdir")), "vaxo-" + user);
    }

    /**
     * The extracted file for {@code content} under {@code folder}, written
     * when it is not there already.
     *
     * @param privateFolder whether the folder must be this user's alone,
     *     as the shared temporary folder's must
     */
    static File extract(byte[] content, String name, File folder, boolean privateFolder) throws IOException {
        String digest = digest(content);
        Path root = folder.toPath();
        makeFolder(root, privateFolder);
        Path place = root.resolve(digest.substring(0, DIGEST_CHARS));
        Path target = place.resolve(name);
        if (holds(target, digest)) {
            return target.toFile();
        }
        makeFolder(place, false);
        Path part = Files.createTempFile(place, "." + name + ".", ".part");
        try {
            FileOutputStream out = new FileOutputStream(part.toFile());
            try {
                out.write(content);
                out.getFD().sync();
            } finally {
                out.close();
            }
            move(part, target);
        } catch (IOException e) {
            // Another JVM's move may have won where ours could not replace it
            // (Windows keeps a loaded file).
            if (holds(target, digest)) {
                return target.toFile();
            }
            throw e;
        } finally {
            Files.deleteIfExists(part);
        }
        return target.toFile();
    }

    /** The whole of a stream, or null for a null stream. */
    static byte[] readAll(InputStream in) throws IOException {
        if (in == null) {
            return null;
        }
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[65536];
            for (int n; (n = in.read(buffer)) > 0; ) {
                out.write(buffer, 0, n);
            }
            return out.toByteArray();
        } finally {
            in.close();
        }
    }

    private static void move(Path from, Path to) throws IOException {
        try {
            Files.move(from, to, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } catch (AtomicMoveNotSupportedException e) {
            throw new IOException("cannot move " + from + " to " + to + " in one step", e);
        }
    }

    private static boolean holds(Path file, String digest) throws IOException {
        if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) {
            return false;
        }
        return digest(Files.readAllBytes(file)).equals(digest);
    }

    private static void makeFolder(Path folder, boolean privateFolder) throws IOException {
        if (!Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)) {
            try {
                if (POSIX) {
                    Files.createDirectory(folder, PosixFilePermissions.asFileAttribute(OWNER_ONLY));
                } else {
                    Files.createDirectory(folder);
                }
            } catch (FileAlreadyExistsException raced) {
                if (!Files.isDirectory(folder, LinkOption.NOFOLLOW_LINKS)) {
                    throw new IOException(folder + " is not a folder", raced);
                }
            }
        }
        if (privateFolder && POSIX) {
            UserPrincipal owner = Files.getOwner(folder, LinkOption.NOFOLLOW_LINKS);
            if (!owner.equals(currentUser(folder))) {
                throw new IOException(folder + " belongs to " + owner.getName() + ", not to this user");
            }
            // Others lose their access; the owner's stays as it is.
            Set<PosixFilePermission> permissions = Files.getPosixFilePermissions(folder, LinkOption.NOFOLLOW_LINKS);
            Set<PosixFilePermission> ownerOnly = new HashSet<PosixFilePermission>(permissions);
            ownerOnly.retainAll(OWNER_ONLY);
            if (!ownerOnly.equals(permissions)) {
                Files.setPosixFilePermissions(folder, ownerOnly);
            }
        }
    }

    /**
     * This process's user: by name, or where the name is not known to the
     * system (a container's user without an entry), the owner of a file made
     * in the folder, which needs the folder writable.
     */
    private static UserPrincipal currentUser(Path folder) throws IOException {
        String name = NativePlatform.property("user.name");
        if (name != null) {
            try {
                return folder.getFileSystem().getUserPrincipalLookupService().lookupPrincipalByName(name);
            } catch (IOException unknown) {
                // Asked of the file system instead.
            }
        }
        Path probe = Files.createTempFile(folder, ".owner", ".part");
        try {
            return Files.getOwner(probe);
        } finally {
            Files.delete(probe);
        }
    }

    private static String digest(byte[] content) {
        MessageDigest sha;
        try {
            sha = MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("every JVM has SHA-256", e);
        }
        StringBuilder hex = new StringBuilder();
        for (byte b : sha.digest(content)) {
            hex.append(Character.forDigit((b >> 4) & 0xF, 16)).append(Character.forDigit(b & 0xF, 16));
        }
        return hex.toString();
    }
}
