package vaxo.api.wrapper;

import java.util.ArrayList;
import java.util.List;

/** Listens to both callbacks and keeps what arrived, with the thread it arrived on. */
final class Received implements VAXOAPI.MessageListener, VAXOAPI.EventListener {
    private final List<String> messages = new ArrayList<String>();
    private final List<Integer> events = new ArrayList<Integer>();
    private final List<Thread> messageThreads = new ArrayList<Thread>();

    Received listen() {
        VAXOAPI.addMessageListener(this);
        VAXOAPI.addEventListener(this);
        return this;
    }

    void stop() {
        VAXOAPI.removeMessageListener(this);
        VAXOAPI.removeEventListener(this);
    }

    @Override
    public synchronized void onMessage(String text) {
        messages.add(text);
        messageThreads.add(Thread.currentThread());
    }

    @Override
    public synchronized void onEvent(int code) {
        events.add(code);
    }

    synchronized List<String> messages() {
        return new ArrayList<String>(messages);
    }

    synchronized List<Integer> events() {
        return new ArrayList<Integer>(events);
    }

    synchronized List<Thread> messageThreads() {
        return new ArrayList<Thread>(messageThreads);
    }
}
