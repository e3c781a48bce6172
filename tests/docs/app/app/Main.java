package app;

import vaxo.api.wrapper.VAXOAPI;

/** The program the pages' command lines start: fails unless the bridge and a client load. */
public final class Main {
    public static void main(String[] args) {
        VAXOAPI.ensureAvailable();
        System.out.println("exec: " + VAXOAPI.exec("say hello"));
        VAXOAPI.loadedLibraries().forEach(System.out::println);
    }
}
