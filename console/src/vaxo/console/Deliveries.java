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
    private long claimed;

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
     * Waits until count more deliveries have arrived than earlier waits took,
     * and takes them; false when they have not arrived within millis.
     */
    synchronized boolean await(int count, long millis) throws InterruptedException {
        long deadline = System.nanoTime() + millis * 1_000_000L;
        while (arrived - claimed < count) {
            long left = (deadline - System.nanoTime()) / 1_000_000L;
            if (left <= 0) {
                return false;
            }
            wait(left);
        }
        claimed += count;
        return true;
    }

    synchronized long unclaimed() {
        return arrived - claimed;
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
