package vaxo.api.wrapper;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * Loads the client library and the bridge, keeps whether that worked, why
 * not and what was loaded from where, and tries again when asked while it has
 * not worked. Every failed attempt of one try is kept on the error reported.
 */
final class NativeLoader {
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
                cause = keep(wrap(e), failures);
            } catch (LinkageError e) {
                cause = keep(wrap(e), failures);
            }
            return cause;
        }
    }

    private static UnsatisfiedLinkError wrap(Throwable unexpected) {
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

    private static void attempt(NativePlatform platform, List<String> found, List<Throwable> failures) {
        ClientLibrary.load(platform, found, failures);
        String name = platform.bridgeName();
        try {
            System.loadLibrary(name);
            found.add("bridge " + platform.bridgeFile() + " (java.library.path)");
        } catch (UnsatisfiedLinkError e) {
            UnsatisfiedLinkError error = new UnsatisfiedLinkError(
                    "cannot load the bridge " + System.mapLibraryName(name)
                    + " from java.library.path=" + System.getProperty("java.library.path")
                    + "; it needs the client library " + System.mapLibraryName(platform.clientName())
                    + " beside it or where the system loader looks (LD_LIBRARY_PATH, or PATH on Windows): "
                    + e.getMessage());
            error.initCause(e);
            throw error;
        }
    }
}
