package vaxo.api.wrapper;

import java.io.BufferedReader;
import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * Loads the client library and the bridge, keeps whether that worked, why
 * not and what was loaded from where, and tries again when asked while it has
 * not worked. Every failed attempt of one try is kept on the error reported.
 *
 * <p>The order: the client from {@code vaxo.client.path} when set
 * ({@link ClientLibrary}); then the bridge from the folder in
 * {@code vaxo.library.path} when set, else from the first folder of
 * {@code java.library.path} that holds it, else extracted from the jar. A
 * property that is set decides: when its library fails, nothing else is
 * tried in its place.
 */
final class NativeLoader {
    static final String LIBRARY_PROPERTY = "vaxo.library.path";
    static final String WORKDIR_PROPERTY = "vaxo.native.workdir";
    static final String RESOURCES = "vaxo/api/wrapper/native/";

    private static final Object LOCK = new Object();
    private static volatile boolean loaded;
    private static volatile UnsatisfiedLinkError cause;
    private static volatile List<String> record = Collections.emptyList();

    private NativeLoader() {
    }

    static boolean isLoaded() {
        return loaded;
    }

    static UnsatisfiedLinkError cause() {
        return cause;
    }

    static List<String> record() {
        return record;
    }

    /** Loads unless loaded already; returns why it did not, or null. Never throws. */
    static UnsatisfiedLinkError load() {
        if (loaded) {
            return null;
        }
        synchronized (LOCK) {
            if (loaded) {
                return null;
            }
            List<String> found = new ArrayList<String>();
            List<Throwable> failures = new ArrayList<Throwable>();
            try {
                attempt(NativePlatform.current(), found, failures);
                record = Collections.unmodifiableList(found);
                cause = null;
                loaded = true;
            } catch (UnsatisfiedLinkError e) {
                cause = keep(e, failures);
            } catch (RuntimeException e) {
                cause = keep(unexpected(e), failures);
            } catch (LinkageError e) {
                cause = keep(unexpected(e), failures);
            }
            return cause;
        }
    }

    /** A system property's value; unset, empty or not granted reads as null. */
    static String setting(String name) {
        String value = NativePlatform.property(name);
        return value == null || value.isEmpty() ? null : value;
    }

    /** The first folder of {@code java.library.path} that holds the file, or null. */
    static File onLibraryPath(String fileName) {
        for (File folder : libraryPathFolders()) {
            File file = new File(folder, fileName);
            if (file.isFile()) {
                return file.getAbsoluteFile();
            }
        }
        return null;
    }

    /** Loads a library by its path, and says which cause its failure has. */
    static void load(File file, NativePlatform platform, String role, String how, List<String> found,
            File namedClient) {
        try {
            System.load(file.getPath());
        } catch (UnsatisfiedLinkError e) {
            throw explain(e, file, platform, how, role.equals("bridge"), namedClient);
        }
        found.add(role + " " + file.getName() + " from " + file + " (" + how + ")");
    }

    static String resourcePath(NativePlatform platform) {
        return RESOURCES + platform.resourcePlatform() + "/" + platform.bridgeFile();
    }

    private static void attempt(NativePlatform platform, List<String> found, List<Throwable> failures) {
        File namedClient = ClientLibrary.load(platform, found, failures);
        String folder = setting(LIBRARY_PROPERTY);
        File bridge;
        String how;
        if (folder != null) {
            File dir = new File(folder).getAbsoluteFile();
            bridge = new File(dir, platform.bridgeFile());
            if (!bridge.isFile()) {
                throw notFound(platform, LoadCause.BRIDGE_NOT_IN_FOLDER.error(null, platform.bridgeFile(),
                        platform.bits(), folder), Collections.singletonList(dir), false);
            }
            how = LIBRARY_PROPERTY;
        } else if ((bridge = onLibraryPath(platform.bridgeFile())) != null) {
            how = "java.library.path";
        } else {
            byte[] content = resource(platform);
            if (content == null) {
                throw notFound(platform, LoadCause.BRIDGE_NOT_FOUND.error(null, platform.bridgeFile(),
                        platform.bits(), LIBRARY_PROPERTY + " is unset, java.library.path="
                        + NativePlatform.property("java.library.path") + " holds none, and this jar has none for "
                        + platform.resourcePlatform(), resourcePath(platform)), libraryPathFolders(), true);
            }
            bridge = extract(platform, content);
            how = "extracted from the jar";
        }
        int bridgeEntry = found.size();
        load(bridge, platform, "bridge", how, found, namedClient);
        if (platform.isLinux()) {
            recordImportedClients(platform, namedClient, found, bridgeEntry);
        }
    }

    /**
     * Adds the clients the bridge's import took to the record: the one the
     * system loader found, or one other than the client named, which a
     * client loaded by path without the SONAME the import asks for leaves to
     * the system loader's search.
     */
    private static void recordImportedClients(NativePlatform platform, File namedClient, List<String> found,
            int bridgeEntry) {
        for (String client : mapped(platform.clientFile())) {
            if (namedClient == null) {
                found.add(bridgeEntry, "client " + platform.clientFile() + " from " + client
                        + " (the system loader, for the bridge's import)");
            } else if (!sameFile(client, namedClient)) {
                found.add("client " + platform.clientFile() + " from " + client + " (the system loader, for"
                        + " the bridge's import, which the client from " + ClientLibrary.PATH_PROPERTY
                        + " does not answer without the SONAME " + platform.clientFile() + ")");
            }
        }
    }

    private static boolean sameFile(String path, File file) {
        try {
            return new File(path).getCanonicalFile().equals(file.getCanonicalFile());
        } catch (IOException e) {
            return false;
        }
    }

    private static UnsatisfiedLinkError explain(UnsatisfiedLinkError e, File file, NativePlatform platform,
            String how, boolean bridge, File namedClient) {
        String text = String.valueOf(e.getMessage());
        LoadCause known = LoadCause.of(e);
        if (known == LoadCause.OTHER_CLASS_LOADER) {
            return known.error(e, file, text);
        }
        if (known == LoadCause.WRONG_FILE_DATA_MODEL) {
            return known.error(e, file, platform.bits(), text);
        }
        if (bridge && known == LoadCause.CLIENT_LACKS_FUNCTION) {
            return known.error(e, LoadCause.missingFunction(text),
                    namedClient != null ? namedClient.getPath() : platform.clientFile());
        }
        if (bridge && clientMissing(text, platform)) {
            if (namedClient != null && platform.isLinux()) {
                return LoadCause.CLIENT_WITHOUT_SONAME.error(e, namedClient, platform.clientFile());
            }
            return LoadCause.CLIENT_NOT_FOUND.error(e, file, platform.clientFile(), systemSearch(platform, file));
        }
        return LoadCause.LOAD_FAILED.error(e, file, how, text);
    }

    private static boolean clientMissing(String text, NativePlatform platform) {
        if (platform.isWindows()) {
            return text.contains("Can't find dependent libraries");
        }
        return text.contains(platform.clientFile() + ": cannot open shared object file");
    }

    private static String systemSearch(NativePlatform platform, File bridge) {
        if (platform.isWindows()) {
            return "where Windows looks for a DLL's imports (the folder of java.exe, the system folders, the"
                    + " current folder and PATH, not the bridge's own folder), after java.library.path held none";
        }
        String searchPath;
        try {
            searchPath = System.getenv("LD_LIBRARY_PATH");
        } catch (SecurityException denied) {
            searchPath = null;
        }
        return "in LD_LIBRARY_PATH (" + (searchPath == null ? "unset" : searchPath) + "), in the bridge's own folder "
                + bridge.getParent() + " (its run path), then in the system's cache (ldconfig) and folders";
    }

    /**
     * The bridge is not in the places searched: {@code none} says so, unless
     * only the other width's bridge is there, which is the wrong data model.
     */
    private static UnsatisfiedLinkError notFound(NativePlatform platform, UnsatisfiedLinkError none,
            List<File> folders, boolean jar) {
        NativePlatform other = platform.otherWidth();
        String where = null;
        for (File folder : folders) {
            if (new File(folder, other.bridgeFile()).isFile()) {
                where = folder.getPath();
                break;
            }
        }
        if (where == null && jar && NativeLoader.class.getResource("/" + resourcePath(other)) != null) {
            where = "the jar (" + resourcePath(other) + ")";
        }
        if (where != null) {
            return LoadCause.WRONG_DATA_MODEL.error(null, platform.bits(), platform.bridgeFile(), where,
                    other.bridgeFile(), other.bits());
        }
        return none;
    }

    private static byte[] resource(NativePlatform platform) {
        try {
            return BridgeExtractor.readAll(NativeLoader.class.getResourceAsStream("/" + resourcePath(platform)));
        } catch (IOException e) {
            throw LoadCause.EXTRACTION_FAILED.error(e, resourcePath(platform), e);
        }
    }

    private static File extract(NativePlatform platform, byte[] content) {
        String named = setting(WORKDIR_PROPERTY);
        File folder = named != null ? new File(named).getAbsoluteFile() : BridgeExtractor.defaultFolder();
        try {
            return BridgeExtractor.extract(content, platform.bridgeFile(), folder, named == null);
        } catch (IOException e) {
            throw LoadCause.EXTRACTION_FAILED.error(e, folder, e);
        }
    }

    private static List<File> libraryPathFolders() {
        String path = NativePlatform.property("java.library.path");
        List<File> folders = new ArrayList<File>();
        if (path != null) {
            // As the JVM reads it: an empty entry is the current folder.
            for (String entry : Arrays.asList(path.split(File.pathSeparator, -1))) {
                folders.add(new File(entry.isEmpty() ? "." : entry).getAbsoluteFile());
            }
        }
        return folders;
    }

    /** Where the system loader mapped libraries of this file name (Linux), each once. */
    private static List<String> mapped(String fileName) {
        String suffix = "/" + fileName;
        List<String> paths = new ArrayList<String>();
        try {
            BufferedReader maps = new BufferedReader(new InputStreamReader(new FileInputStream("/proc/self/maps"),
                    "UTF-8"));
            try {
                for (String line = maps.readLine(); line != null; line = maps.readLine()) {
                    int path = line.indexOf('/');
                    if (path >= 0 && line.endsWith(suffix) && !paths.contains(line.substring(path))) {
                        paths.add(line.substring(path));
                    }
                }
            } finally {
                maps.close();
            }
        } catch (IOException e) {
            return paths;
        }
        return paths;
    }

    private static UnsatisfiedLinkError unexpected(Throwable unexpected) {
        UnsatisfiedLinkError error = new UnsatisfiedLinkError("cannot load the bridge: " + unexpected);
        error.initCause(unexpected);
        return error;
    }

    private static UnsatisfiedLinkError keep(UnsatisfiedLinkError error, List<Throwable> failures) {
        for (Throwable failure : failures) {
            error.addSuppressed(failure);
        }
        return error;
    }
}
