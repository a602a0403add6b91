package com.quillmoth.lunetta.test;

/** A host class whose static initialiser throws when the bridge looks it up. */
public class BrokenInit {
    static {
        if (true) throw new IllegalStateException("static initialiser fails");
    }

    public static void call(String value) {
        HostCalls.record("BrokenInit.call", value);
    }
}
