package vaxo.bench;

import vaxo.api.wrapper.VAXOAPI;

/** The smallest program of the binding, whose start-up benchmarks/startup.sh times: loads it and calls one native. */
public final class StartUp {
    private StartUp() {
    }

    public static void main(String[] args) {
        if (!VAXOAPI.isAvailable()) {
            throw VAXOAPI.unavailabilityCause();
        }
        System.out.println(VAXOAPI.vx_version_major());
    }
}
