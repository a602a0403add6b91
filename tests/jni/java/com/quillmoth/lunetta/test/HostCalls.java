package com.quillmoth.lunetta.test;

import java.util.ArrayList;
import java.util.List;

/** What the stand-in host classes were called with, for the native tests to read back. */
public final class HostCalls {
    private static final List<String> calls = new ArrayList<>();
    private static Thread lastThread;
    /** The next recorded call throws after recording. */
    public static boolean throwNext;

    private HostCalls() {}

    public static synchronized void record(String who, String argument) {
        calls.add(who);
        calls.add(argument);
        lastThread = Thread.currentThread();
        if (throwNext) {
            throwNext = false;
            throw new IllegalStateException("thrown by the host");
        }
    }

    /** Pairs of (who, argument), oldest first; forgets them. */
    public static synchronized String[] take() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static synchronized int count() {
        return calls.size() / 2;
    }

    public static synchronized void clear() {
        calls.clear();
    }

    public static synchronized String lastThreadName() {
        return lastThread == null ? "" : lastThread.getName();
    }

    public static synchronized boolean lastThreadAlive() {
        return lastThread != null && lastThread.isAlive();
    }
}
