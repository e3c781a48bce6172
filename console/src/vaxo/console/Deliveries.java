package vaxo.console;

import vaxo.api.wrapper.VAXOAPI;

/**
 * Prints the client's messages and events as they arrive, naming the thread
 * they came on, and counts them for {@code :wait}. Runs on the client's threads:
 * it only prints and counts, and never calls back into the client.
 */
final class Deliveries implements VAXOAPI.MessageListener, VAXOAPI.EventListener {
    private final LineIO io;
    private final Thread consoleThread;
    private long arrived;
    /** How many had arrived when the previous wait ended. */
    private long counted;

    Deliveries(LineIO io, Thread consoleThread) {
        this.io = io;
        this.consoleThread = consoleThread;
    }

    @Override
    public void onMessage(String text) {
        io.println("message " + origin() + ": " + text);
        count();
    }

    @Override
    public void onEvent(int code) {
        io.println("event " + origin() + ": " + code);
        count();
    }

    /**
     * Waits until count deliveries have arrived since the previous wait ended
     * (or the start), at most millis; returns how many had arrived by then.
     * However it ends, the next wait counts from the end of this one.
     */
    synchronized long await(int count, long millis) throws InterruptedException {
        long deadline = System.nanoTime() + millis * 1_000_000L;
        try {
            while (arrived - counted < count) {
                long left = (deadline - System.nanoTime()) / 1_000_000L;
                if (left <= 0) {
                    break;
                }
                wait(left);
            }
            return arrived - counted;
        } finally {
            counted = arrived;
        }
    }

    /** How many have arrived since the previous wait ended (or the start). */
    synchronized long sinceLastWait() {
        return arrived - counted;
    }

    private synchronized void count() {
        ++arrived;
        notifyAll();
    }

    private String origin() {
        Thread thread = Thread.currentThread();
        if (thread == consoleThread) {
            return "on the console's thread";
        }
        return "from client thread \"" + thread.getName() + "\"";
    }
}
