package vaxo.api.wrapper;

import java.util.concurrent.ConcurrentLinkedQueue;

/** What threads saw go wrong, kept short so that a failure's message stays readable. */
final class Faults {
    private final int kept;
    private final ConcurrentLinkedQueue<String> faults = new ConcurrentLinkedQueue<String>();

    Faults(int kept) {
        this.kept = kept;
    }

    /** Safe from any thread; past the first few, faults are dropped. */
    void add(String what) {
        if (faults.size() < kept) {
            faults.add(what);
        }
    }

    boolean isEmpty() {
        return faults.isEmpty();
    }

    @Override
    public String toString() {
        return faults.toString();
    }
}
