package vaxo.api.wrapper;

import java.util.List;

/** Loads the client library before the bridge, where the bridge's import would not find it alone. */
final class ClientLibrary {
    private ClientLibrary() {
    }

    /**
     * On Windows, loads the client from {@code java.library.path}: Windows
     * does not look beside a DLL for its imports, but it reuses a module
     * already loaded under that name. A failure is kept, since the system
     * loader may still find it on PATH.
     */
    static void load(NativePlatform platform, List<String> found, List<Throwable> failures) {
        if (platform.isWindows()) {
            try {
                System.loadLibrary(platform.clientName());
                found.add("client " + platform.clientFile() + " (java.library.path)");
            } catch (UnsatisfiedLinkError notOnLibraryPath) {
                failures.add(notOnLibraryPath);
            }
        }
    }
}
