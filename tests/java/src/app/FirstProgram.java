package app;

import java.io.BufferedReader;
import java.io.FileInputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import vaxo.api.wrapper.VAXOAPI;

/**
 * A program as users write their first: it calls a native without asking
 * whether the bridge loaded, then prints what it can see. Outside the class's
 * package, as a program that a shading tool relocates along with the class is.
 */
public final class FirstProgram {
    private FirstProgram() {
    }

    public static void main(String[] args) throws Exception {
        System.out.println("class " + VAXOAPI.class.getName());
        try {
            System.out.println("native " + VAXOAPI.vx_version_major());
        } catch (UnsatisfiedLinkError e) {
            System.out.println("native " + e);
        }
        try {
            VAXOAPI.ensureAvailable();
        } catch (UnsatisfiedLinkError e) {
            System.out.println("cause " + e.getMessage());
        }
        System.out.println("available " + VAXOAPI.isAvailable());
        for (String line : VAXOAPI.loadedLibraries()) {
            System.out.println("loaded " + line);
        }
        try (BufferedReader maps = new BufferedReader(new InputStreamReader(new FileInputStream("/proc/self/maps"),
                StandardCharsets.UTF_8))) {
            maps.lines().filter(line -> line.contains("/libvx")).map(line -> line.substring(line.indexOf('/')))
                    .distinct().forEach(path -> System.out.println("mapped " + path));
        }
    }
}
