package com.quillmoth.lunetta;

import com.quillmoth.lunetta.engine.LunettaActivity;
import com.quillmoth.lunetta.test.HostCalls;

/** Stand-in for the app's activity: records what the bridge calls. */
public class Lunetta extends LunettaActivity {
    public static void showChartBoostInterstital(String placement) {
        HostCalls.record("Lunetta.showChartBoostInterstital", placement);
    }

    public static void setAdmobBannerVisibility(String visible) {
        HostCalls.record("Lunetta.setAdmobBannerVisibility", visible);
    }

    // Look-ups the bridge must not match: another signature, not static.
    public static void takesInt(int value) {
        HostCalls.record("Lunetta.takesInt", Integer.toString(value));
    }

    public void notStatic(String value) {
        HostCalls.record("Lunetta.notStatic", value);
    }
}
