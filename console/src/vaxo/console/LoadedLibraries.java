package vaxo.console;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;

import vaxo.api.wrapper.LoadedLibrary;
import vaxo.api.wrapper.VAXOAPI;

/** What the class loaded, from its load record, as the console shows it; and whether a client is the stand-in. */
final class LoadedLibraries {
    /** A control that only the stand-in client library exports, as its symbol table spells it. */
    private static final String STAND_IN_EXPORT = "\0vxs_script_result\0";

    private LoadedLibraries() {
    }

    /** The libraries loaded in that role, in the order loaded. */
    static List<LoadedLibrary> of(LoadedLibrary.Role role) {
        List<LoadedLibrary> libraries = new ArrayList<>();
        for (LoadedLibrary library : VAXOAPI.loadRecord()) {
            if (library.role() == role) {
                libraries.add(library);
            }
        }
        return libraries;
    }

    /** The library's path, or its file name where the system does not say which folder it came from. */
    static String where(LoadedLibrary library) {
        return library.file() != null ? library.file().getPath() : library.fileName() + " (location unknown)";
    }

    /** Whether the library's file is the stand-in client library: it exports the stand-in's controls. */
    static boolean isStandIn(LoadedLibrary library) {
        if (library.file() == null) {
            return false;
        }
        try {
            // Latin-1 keeps every byte as one character.
            return new String(Files.readAllBytes(library.file().toPath()), StandardCharsets.ISO_8859_1)
                    .contains(STAND_IN_EXPORT);
        } catch (IOException | RuntimeException e) {
            return false;
        }
    }
}
