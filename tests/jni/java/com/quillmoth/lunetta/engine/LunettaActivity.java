package com.quillmoth.lunetta.engine;

import com.quillmoth.lunetta.test.HostCalls;

/** Stand-in for the engine's host activity: records what the bridge calls. */
public class LunettaActivity {
    public static void openURL(String url) {
        HostCalls.record("LunettaActivity.openURL", url);
    }
}
