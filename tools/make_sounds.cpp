// Writes the game's sounds into a directory: the background music "bg" (a seamless loop) and
// one short effect per sound id, as 16-bit mono PCM WAV at 22050 Hz.
//
//   make_sounds DIR
//
// The committed files under assets/sounds are this tool's output, and a test regenerates them
// and compares the bytes. So the synthesiser uses integer arithmetic only: fixed-point
// signals, a polynomial sine, a xorshift noise with a fixed seed per sound. Every compiler,
// optimisation level and machine then writes the same files.

#include "engine/platform/audio.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using i64 = int64_t;

constexpr i64 RATE = eng::kSoundRate;

// Fixed point. Gains, envelopes and filter coefficients are Q30 (ONE = 1.0); audio signals
// are Q20 (UNIT = 1.0) so that a resonant filter's gain still leaves room in 64 bits.
constexpr i64 ONE = i64(1) << 30;
constexpr i64 UNIT = i64(1) << 20;

i64 mul(i64 a, i64 b) {
    return (a * b) >> 30;
}
// A level written in the score as a decimal, to Q30. Exact: scaling by 2^30 loses nothing and
// the rounding that follows is the same everywhere.
i64 gain(double g) {
    return i64(g * double(ONE) + 0.5);
}
// Milliseconds to samples.
i64 ms(i64 m) {
    return m * RATE / 1000;
}

// sin(2*pi*phase/2^32) in Q30: an odd polynomial (Taylor series of sin(pi/2 t) to t^11,
// error below 4e-6) on the quarter wave, mirrored into the other three.
i64 sinQ30(uint32_t phase) {
    const uint32_t quadrant = phase >> 30;
    i64 t = i64(phase & (uint32_t(ONE) - 1));
    if (quadrant & 1) t = ONE - t;
    const i64 t2 = mul(t, t);
    i64 p = -3864;
    p = 172272 + mul(p, t2);
    p = -5026995 + mul(p, t2);
    p = 85569306 + mul(p, t2);
    p = -693598668 + mul(p, t2);
    p = 1686629713 + mul(p, t2);
    p = mul(p, t);
    return quadrant & 2 ? -p : p;
}
// The same in Q20, for signals.
i64 sine(uint32_t phase) {
    return sinQ30(phase) >> 10;
}

// Phase step per sample for a frequency in millihertz.
uint32_t step(i64 milliHz) {
    return uint32_t((milliHz << 32) / (RATE * 1000));
}

// Frequency of a MIDI note in millihertz (A4 = 69 = 440 Hz).
i64 noteMilliHz(int midi) {
    static const i64 octave4[12] = {261626, 277183, 293665, 311127, 329628, 349228,
                                    369994, 391995, 415305, 440000, 466164, 493883};
    const int octave = midi / 12 - 1;
    const i64 f = octave4[midi % 12];
    return octave >= 4 ? f << (octave - 4) : f >> (4 - octave);
}

// Per-sample factor of an exponential decay with time constant `tau` samples:
// exp(-1/tau) to second order.
i64 decayFactor(i64 tau) {
    const i64 x = ONE / (tau < 1 ? 1 : tau);
    return ONE - x + ((x * x) >> 31);
}

// Seeded noise, Q20 in [-1, 1).
struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    i64 next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return i64(int32_t(s)) >> 11;
    }
};

// A linear attack, an exponential decay toward the sustain level and, once the gate closes,
// an exponential release. Q30.
struct Env {
    i64 attack, decayK, sustain, gate, releaseK;
    i64 level = 0, n = 0;
    Env(i64 attackSamples, i64 decayTau, i64 sustainLevel, i64 gateSamples, i64 releaseTau)
        : attack(attackSamples < 1 ? 1 : attackSamples), decayK(decayFactor(decayTau)),
          sustain(sustainLevel), gate(gateSamples), releaseK(decayFactor(releaseTau)) {}
    i64 next() {
        if (n >= gate)
            level = mul(level, releaseK);
        else if (n < attack)
            level = ONE * (n + 1) / attack;
        else
            level = sustain + mul(level - sustain, decayK);
        ++n;
        return level;
    }
};

// Chamberlin state-variable filter, run twice per sample so that it stays stable up to a
// quarter of the sample rate.
struct Svf {
    i64 low = 0, band = 0, high = 0, f = 0, damp = ONE;
    void tune(i64 hz, i64 dampQ30) {
        // f = 2 sin(pi * hz / (2 * RATE)); pi <-> 2^31 phase units.
        f = 2 * sinQ30(uint32_t((hz << 30) / RATE));
        damp = dampQ30;
    }
    void run(i64 x) {
        for (int k = 0; k < 2; ++k) {
            low += mul(band, f);
            high = x - low - mul(band, damp);
            band += mul(high, f);
        }
    }
};

// One-pole low-pass; coefficient 1 - exp(-2 pi hz / RATE) to fourth order.
struct LowPass {
    i64 y = 0, a = 0;
    explicit LowPass(i64 hz) {
        const i64 x = 6746518852 * hz / RATE; // 2 pi hz / RATE, Q30
        const i64 x2 = mul(x, x), x3 = mul(x2, x), x4 = mul(x3, x);
        a = x - x2 / 2 + x3 / 6 - x4 / 24;
    }
    i64 run(i64 x) { return y += mul(x - y, a); }
};

// A mono track of Q20 samples. A looping track wraps what passes its end round to its start,
// so a note that rings over the end of the loop is heard at the beginning of the next turn.
struct Track {
    std::vector<i64> s;
    bool loop = false;
    explicit Track(i64 samples, bool looping = false) : s(size_t(samples), 0), loop(looping) {}
    i64 size() const { return i64(s.size()); }
    void add(i64 i, i64 v) {
        if (loop)
            s[size_t(i % size())] += v;
        else if (i >= 0 && i < size())
            s[size_t(i)] += v;
    }
    void mix(const Track& o, i64 g) {
        for (i64 i = 0; i < size() && i < o.size(); ++i)
            s[size_t(i)] += mul(o.s[size_t(i)], g);
    }
};

// Adds `src` into `dst` from sample `at`, scaled so that its loudest sample is `level` (Q30
// of full scale): effects are built from parts whose balance is set this way.
void place(Track& dst, const Track& src, i64 at, i64 level) {
    i64 loudest = 1;
    for (i64 v : src.s)
        loudest = std::max(loudest, v < 0 ? -v : v);
    const i64 target = mul(UNIT, level);
    for (i64 i = 0; i < src.size(); ++i)
        dst.add(at + i, src.s[size_t(i)] * target / loudest);
}

// ---------------------------------------------------------------------------------------------
// Instruments. Each adds one note to a track at sample `at`; `vel` is its loudness (Q30).

// Electric piano: a sine phase-modulated by a sine of the same frequency. The modulation
// index falls quickly after the strike (the tine's bright attack, then a round body); a faint
// partial seven times higher adds the bell of the tine.
void piano(Track& t, i64 at, int midi, i64 gate, i64 vel) {
    const uint32_t inc = step(noteMilliHz(midi));
    const uint32_t incBell = inc * 7;
    Env amp(ms(4), ms(1500), 0, gate, ms(90));
    const i64 idxK = decayFactor(ms(130)), bellK = decayFactor(ms(45));
    i64 idx = mul(2 * 683565276, vel); // 2 rad at full strength, in phase units
    const i64 idxFloor = 170891319;    // 0.25 rad
    i64 bell = mul(gain(0.05), vel);
    uint32_t ph = 0, pm = 0, pb = 0;
    const i64 len = gate + ms(90) * 9;
    for (i64 n = 0; n < len; ++n) {
        const i64 mod = ((sine(pm) * (idx + idxFloor)) >> 20);
        const i64 v = sine(ph + uint32_t(mod)) + mul(sine(pb), bell);
        t.add(at + n, mul(mul(v, amp.next()), vel));
        idx = mul(idx, idxK);
        bell = mul(bell, bellK);
        ph += inc;
        pm += inc;
        pb += incBell;
    }
}

// Bass: a plucked sine with a little second and third harmonic that fade faster than the
// fundamental, so the note is warm rather than buzzy.
void bass(Track& t, i64 at, int midi, i64 gate, i64 vel) {
    const uint32_t inc = step(noteMilliHz(midi));
    Env amp(ms(6), ms(700), gain(0.35), gate, ms(60));
    const i64 brightK = decayFactor(ms(220));
    i64 bright = ONE;
    uint32_t ph = 0;
    const i64 len = gate + ms(60) * 9;
    for (i64 n = 0; n < len; ++n) {
        const i64 h2 = mul(gain(0.10) + mul(gain(0.30), bright), sine(ph * 2));
        const i64 h3 = mul(mul(gain(0.12), bright), sine(ph * 3));
        t.add(at + n, mul(mul(sine(ph) + h2 + h3, amp.next()), vel));
        bright = mul(bright, brightK);
        ph += inc;
    }
}

// Melody: a soft flute-like voice: a sine with weak second and third harmonics, a
// gentle swell and a slow vibrato that grows in after the note starts.
void lead(Track& t, i64 at, int midi, i64 gate, i64 vel) {
    const uint32_t inc = step(noteMilliHz(midi));
    const uint32_t vibInc = step(5200);
    Env amp(ms(35), ms(350), gain(0.7), gate, ms(160));
    uint32_t ph = 0, pv = 0;
    const i64 len = gate + ms(160) * 9;
    for (i64 n = 0; n < len; ++n) {
        const i64 depth = n < ms(600) ? gain(0.0035) * n / ms(600) : gain(0.0035);
        const i64 v = sine(ph) + mul(gain(0.16), sine(ph * 2)) + mul(gain(0.05), sine(ph * 3));
        t.add(at + n, mul(mul(v, amp.next()), vel));
        ph += inc + uint32_t(mul(i64(inc), mul(depth, sinQ30(pv))));
        pv += vibInc;
    }
}

// Soft kick: a sine whose pitch falls from 110 to 48 Hz, with a short rounded decay.
void kick(Track& t, i64 at, i64 vel) {
    Env amp(ms(2), ms(95), 0, ms(400), ms(20));
    const i64 pitchK = decayFactor(ms(35));
    i64 sweep = ONE;
    uint32_t ph = 0;
    for (i64 n = 0; n < ms(450); ++n) {
        t.add(at + n, mul(mul(sine(ph), amp.next()), vel));
        ph += step(48000 + mul(62000, sweep));
        sweep = mul(sweep, pitchK);
    }
}

// Rim: a short woody knock on two and four.
void rim(Track& t, i64 at, i64 vel, Noise& noise) {
    Env amp(ms(1), ms(18), 0, ms(120), ms(5));
    Svf body;
    body.tune(1700, gain(0.25));
    uint32_t ph = 0;
    for (i64 n = 0; n < ms(140); ++n) {
        const i64 e = amp.next();
        body.run(mul(noise.next(), e));
        t.add(at + n, mul(mul(sine(ph), e) / 2 + body.band / 3, vel));
        ph += step(820000);
    }
}

// Shaker: a breath of high noise.
void shaker(Track& t, i64 at, i64 vel, Noise& noise) {
    Env amp(ms(6), ms(28), 0, ms(90), ms(10));
    LowPass lp(2500);
    for (i64 n = 0; n < ms(110); ++n) {
        const i64 x = noise.next();
        t.add(at + n, mul(mul(x - lp.run(x), amp.next()), vel));
    }
}

// ---------------------------------------------------------------------------------------------
// The background music: D dorian at 100 beats a minute, eight bars of 4/4 (19.2 s) that loop.
// Soft electric-piano chords, a plucked bass, a flute-like melody, a quiet kick, rim and
// shaker, and an echo on the piano and the melody.

constexpr i64 EIGHTH = 6615; // samples: half a beat at 100 a minute
constexpr i64 BAR = EIGHTH * 8;
constexpr int BARS = 8;

struct Chord {
    int bass, fifth, approach; // bass notes: root, fifth, a step leading to the next root
    int notes[4];
};

// Rootless voicings that move by step: Dm9, G13, Dm9, G13, Bbmaj9, Am7, Cmaj9, A7sus4 / A7.
const Chord chords[BARS] = {
    {38, 45, 42, {53, 57, 60, 64}}, {43, 38, 37, {53, 57, 59, 64}}, {38, 45, 42, {53, 57, 60, 64}},
    {43, 38, 45, {53, 57, 59, 64}}, {46, 41, 44, {57, 60, 62, 65}}, {45, 52, 47, {55, 57, 60, 64}},
    {48, 43, 47, {52, 55, 59, 62}}, {45, 40, 37, {55, 57, 62, 64}},
};

struct Note {
    int at, midi, len; // in eighths from the loop's start
};

const Note melody[] = {
    {2, 69, 2},  {4, 72, 1},  {5, 74, 3},               // bar 1
    {8, 76, 3},  {11, 74, 1}, {12, 71, 2}, {14, 69, 2}, // bar 2
    {18, 69, 2}, {20, 72, 1}, {21, 74, 2}, {23, 77, 1}, // bar 3
    {24, 76, 4}, {28, 74, 1}, {29, 71, 1}, {30, 74, 2}, // bar 4
    {32, 77, 3}, {35, 76, 1}, {36, 74, 2}, {38, 72, 2}, // bar 5
    {40, 72, 3}, {43, 74, 1}, {44, 76, 4},              // bar 6
    {48, 79, 2}, {50, 76, 2}, {52, 74, 2}, {54, 71, 2}, // bar 7
    {56, 76, 3}, {59, 74, 1}, {60, 73, 3},              // bar 8
};

// Echo of a dotted quarter with a darkened feedback, run round the loop until it settles so
// that the repeats that cross the end come back at the start.
void loopEcho(Track& t, i64 delay, i64 feedback, i64 hz) {
    const Track dry = t;
    LowPass tone(hz);
    for (int lap = 0; lap < 3; ++lap)
        for (i64 n = 0; n < t.size(); ++n) {
            const i64 back = t.s[size_t((n - delay + t.size()) % t.size())];
            t.s[size_t(n)] = dry.s[size_t(n)] + mul(tone.run(back), feedback);
        }
}

Track music() {
    const i64 len = BAR * BARS;
    Track keys(len, true), low(len, true), tune(len, true), drums(len, true);
    Noise noise(0x5eed1234u);
    // Piano comping: on the one, the and of two (pushed) and a light touch on four.
    const struct {
        int at, len;
        double vel;
    } comp[] = {{0, 3, 0.85}, {3, 3, 0.6}, {6, 2, 0.45}};
    for (int b = 0; b < BARS; ++b) {
        const Chord& c = chords[b];
        const i64 bar = b * BAR;
        for (const auto& hit : comp) {
            int notes[4] = {c.notes[0], c.notes[1], c.notes[2], c.notes[3]};
            if (b == 7 && hit.at >= 3) notes[2] = 61; // A7sus4 resolves to A7 (C#)
            for (int k = 0; k < 4; ++k) {
                // The notes of a chord roll a few milliseconds apart, lowest first.
                const i64 at = bar + hit.at * EIGHTH + ms(6) * k;
                piano(keys, at, notes[k], hit.len * EIGHTH - ms(40), gain(hit.vel));
            }
        }
        bass(low, bar, c.bass, EIGHTH * 3 - ms(30), gain(1.0));
        bass(low, bar + EIGHTH * 3, c.bass, EIGHTH - ms(30), gain(0.7));
        bass(low, bar + EIGHTH * 4, c.fifth, EIGHTH * 3 - ms(30), gain(0.85));
        bass(low, bar + EIGHTH * 7, c.approach, EIGHTH - ms(30), gain(0.7));
        kick(drums, bar, gain(1.0));
        kick(drums, bar + EIGHTH * 4, gain(0.7));
        rim(drums, bar + EIGHTH * 2, gain(0.5), noise);
        rim(drums, bar + EIGHTH * 6, gain(0.5), noise);
        for (int e = 0; e < 8; ++e)
            shaker(drums, bar + EIGHTH * e, gain(e % 2 ? 0.5 : 0.25), noise);
    }
    for (const Note& m : melody)
        lead(tune, m.at * EIGHTH, m.midi, m.len * EIGHTH - ms(50), ONE);

    Track wet(len, true);
    wet.mix(keys, gain(1.0));
    wet.mix(tune, gain(1.4));
    loopEcho(wet, EIGHTH * 3, gain(0.3), 2200);

    Track out(len, true);
    out.mix(wet, gain(0.24));
    out.mix(low, gain(0.42));
    out.mix(drums, gain(0.30));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Effects.

// A rising whoosh of band-passed noise with a soft tick: turning to the next view.
Track arrow() {
    Track t(ms(220));
    Noise noise(0xa770u);
    Svf bp;
    for (i64 n = 0; n < t.size(); ++n) {
        const i64 rise = ms(70);
        const i64 env = n < rise ? ONE * n / rise * n / rise
                                 : ONE * (t.size() - n) / (t.size() - rise) * (t.size() - n) /
                                       (t.size() - rise);
        bp.tune(700 + 1900 * n / t.size(), gain(0.7));
        bp.run(noise.next());
        t.add(n, mul(bp.band, env));
    }
    Env tick(ms(1), ms(8), 0, ms(40), ms(4));
    uint32_t ph = 0;
    for (i64 n = 0; n < ms(50); ++n) {
        t.add(ms(12) + n, mul(mul(sine(ph), tick.next()), gain(0.35)));
        ph += step(1500000);
    }
    return t;
}

// A crisp detent click of a dial and its small bounce.
Track dialClick() {
    Track t(ms(100));
    Noise noise(0xb077u);
    const struct {
        i64 at;
        double vel;
    } clicks[] = {{ms(2), 1.0}, {ms(20), 0.35}};
    for (const auto& c : clicks) {
        Svf ring;
        ring.tune(3100, gain(0.12));
        Env burst(1, ms(1), 0, ms(2), ms(1));
        Env body(1, ms(14), 0, ms(60), ms(5));
        uint32_t ph = 0;
        for (i64 n = 0; n < ms(70); ++n) {
            ring.run(mul(noise.next(), burst.next()));
            const i64 v = ring.band / 3 + mul(sine(ph), body.next()) / 2;
            t.add(c.at + n, mul(v, gain(c.vel)));
            ph += step(620000);
        }
    }
    return t;
}

// A bell-like tone: a sine with a second harmonic that dies away sooner.
void bellNote(Track& t, i64 at, int midi, i64 tau, i64 vel) {
    const uint32_t inc = step(noteMilliHz(midi));
    Env amp(ms(2), tau, 0, t.size(), ms(20));
    const i64 shineK = decayFactor(tau / 4);
    i64 shine = gain(0.35);
    uint32_t ph = 0;
    for (i64 n = 0; at + n < t.size(); ++n) {
        const i64 v = sine(ph) + mul(sine(ph * 2), shine);
        t.add(at + n, mul(mul(v, amp.next()), vel));
        shine = mul(shine, shineK);
        ph += inc;
    }
}

// A bright pick-up: C major arpeggio up to C7.
Track collect() {
    Track t(ms(650));
    const int notes[] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k)
        bellNote(t, ms(55) * k, notes[k], k == 3 ? ms(260) : ms(140), gain(k == 3 ? 1.0 : 0.8));
    return t;
}

// Setting a piece in place: a sharp snap, a woody knock and a short thump under it.
Track fix() {
    Track snap(ms(30)), knock(ms(250)), thump(ms(250));
    Noise noise(0xf1c5u);
    LowPass lp(3000);
    Env crack(1, ms(3), 0, ms(10), ms(2));
    for (i64 n = 0; n < snap.size(); ++n) {
        const i64 x = noise.next();
        snap.add(n, mul(x - lp.run(x), crack.next()));
    }
    Env wood(ms(1), ms(40), 0, ms(200), ms(20));
    Env low(ms(2), ms(60), 0, ms(200), ms(25));
    const i64 sweepK = decayFactor(ms(35));
    i64 sweep = ONE;
    uint32_t pk = 0, pt = 0;
    for (i64 n = 0; n < knock.size(); ++n) {
        knock.add(n, mul(sine(pk) + mul(sine(pk * 3), gain(0.15)), wood.next()));
        thump.add(n, mul(sine(pt), low.next()));
        pk += step(260000 + mul(200000, sweep));
        pt += step(95000 + mul(70000, sweep));
        sweep = mul(sweep, sweepK);
    }
    Track t(ms(260));
    place(t, snap, 0, gain(0.6));
    place(t, knock, ms(2), gain(1.0));
    place(t, thump, ms(2), gain(0.6));
    return t;
}

// A door: a wooden creak (stick-slip pulses ringing resonances of the wood) and a thump as it
// swings to.
Track door() {
    const i64 creakLen = ms(950);
    Track creak(creakLen), thump(ms(350));
    Noise noise(0xd002u);
    Svf a, b, c;
    uint32_t pulse = 0;
    for (i64 n = 0; n < creakLen; ++n) {
        // The pulse rate wanders: slow at first, quicker in the middle, slowing at the end.
        const i64 u = ONE * n / creakLen;                                // 0..1
        const i64 arch = mul(4 * u, ONE - u);                            // 0..1..0
        const i64 rate = 24000 + mul(40000, arch) + (noise.next() >> 7); // mHz
        const uint32_t before = pulse;
        pulse += step(rate);
        const i64 slip = pulse < before ? UNIT : 0; // one impulse a period
        a.tune(560 + mul(140, arch), gain(0.05));
        b.tune(1180 + mul(260, arch), gain(0.07));
        c.tune(2500 + mul(300, arch), gain(0.1));
        a.run(slip);
        b.run(slip);
        c.run(slip);
        const i64 swell = n < ms(120)              ? ONE * n / ms(120)
                          : n > creakLen - ms(150) ? ONE * (creakLen - n) / ms(150)
                                                   : ONE;
        creak.add(n, mul(a.band + b.band * 2 / 3 + c.band / 4, swell));
    }
    Env boom(ms(3), ms(90), 0, ms(300), ms(40));
    Env dust(ms(2), ms(35), 0, ms(200), ms(20));
    LowPass lp(700);
    const i64 sweepK = decayFactor(ms(50));
    i64 sweep = ONE;
    uint32_t ph = 0;
    for (i64 n = 0; n < thump.size(); ++n) {
        const i64 body = sine(ph) + mul(sine(ph * 2), gain(0.3));
        thump.add(n,
                  mul(body, boom.next()) + mul(lp.run(noise.next()), mul(dust.next(), gain(0.8))));
        ph += step(85000 + mul(75000, sweep));
        sweep = mul(sweep, sweepK);
    }
    Track t(ms(1300));
    place(t, creak, 0, gain(0.75));
    place(t, thump, creakLen, gain(1.0));
    return t;
}

// Something heavy sliding: noise darkened to the low hundreds of hertz, through a resonance
// of the wood, with a roughness that changes every few milliseconds (the grain).
Track move() {
    Track t(ms(700));
    Noise noise(0x5c2au), grit(0x9217u);
    Svf tone, body;
    tone.tune(1100, gain(1.2));
    body.tune(420, gain(0.5));
    LowPass smooth(90);
    const i64 in = ms(80), out = ms(180);
    i64 held = UNIT / 2;
    for (i64 n = 0; n < t.size(); ++n) {
        if (n % ms(7) == 0) held = UNIT * 3 / 10 + ((grit.next() + UNIT) * 7 / 20); // 0.3..1
        const i64 rough = smooth.run(held);
        const i64 x = noise.next();
        tone.run(x);
        body.run(x);
        const i64 env = n < in               ? ONE * n / in
                        : n > t.size() - out ? ONE * (t.size() - n) / out
                                             : ONE;
        t.add(n, mul(((tone.low + body.band / 2) * rough) >> 20, env));
    }
    return t;
}

// Metal ringing at inharmonic partials (Hz), decaying fast.
void metal(Track& t, i64 at, const std::vector<i64>& partials, i64 tau, i64 vel) {
    for (size_t k = 0; k < partials.size(); ++k) {
        Env amp(ms(1), tau - i64(k) * tau / 6, 0, ms(300), ms(10));
        const uint32_t inc = step(partials[k] * 1000);
        uint32_t ph = 0;
        for (i64 n = 0; n < ms(320); ++n) {
            t.add(at + n, mul(mul(sine(ph), amp.next()), vel) / i64(k + 1));
            ph += inc;
        }
    }
}

// A key: it slides in with a scrape, catches with a click and turns with a clack.
Track key() {
    Track t(ms(560));
    Noise noise(0x4e70u);
    LowPass lp(4000);
    Env scrape(ms(8), ms(30), 0, ms(70), ms(15));
    for (i64 n = 0; n < ms(140); ++n) {
        const i64 x = noise.next();
        t.add(n, mul(x - lp.run(x) / 2, mul(scrape.next(), gain(0.35))));
    }
    metal(t, ms(170), {2400, 3810, 5230}, ms(30), gain(0.55));
    metal(t, ms(320), {1800, 2950, 4420, 6100}, ms(55), gain(1.0));
    Env body(ms(1), ms(40), 0, ms(150), ms(15));
    uint32_t ph = 0;
    for (i64 n = 0; n < ms(180); ++n) {
        t.add(ms(320) + n, mul(mul(sine(ph), body.next()), gain(0.5)));
        ph += step(420000);
    }
    return t;
}

// A glockenspiel-like tone (partials 1, 2.76 and 5.4).
void glock(Track& t, i64 at, int midi, i64 vel) {
    const i64 f = noteMilliHz(midi);
    const struct {
        i64 ratio; // per thousand
        double level;
        i64 tau;
    } partials[] = {{1000, 1.0, ms(520)}, {2760, 0.28, ms(160)}, {5400, 0.08, ms(60)}};
    for (const auto& p : partials) {
        const i64 hz = f * p.ratio / 1000;
        if (hz > 10000000) continue; // keep below the Nyquist frequency
        Env amp(ms(2), p.tau, 0, t.size(), ms(20));
        const uint32_t inc = step(hz);
        uint32_t ph = 0;
        for (i64 n = 0; at + n < t.size(); ++n) {
            t.add(at + n, mul(mul(sine(ph), amp.next()), mul(gain(p.level), vel)));
            ph += inc;
        }
    }
}

// Success: a rising G major chime.
Track puzzleFix() {
    Track t(ms(1300));
    const int notes[] = {79, 83, 86, 91};
    for (int k = 0; k < 4; ++k)
        glock(t, ms(85) * k, notes[k], gain(k == 3 ? 1.0 : 0.75));
    return t;
}

// A brass-like tone: harmonics rolling off as 1/n whose brightness swells after the attack,
// with a little vibrato.
void brass(Track& t, i64 at, int midi, i64 gate, i64 vel) {
    const uint32_t inc = step(noteMilliHz(midi));
    const uint32_t vibInc = step(5500);
    Env amp(ms(18), ms(200), gain(0.75), gate, ms(110));
    Env open(ms(45), ms(250), gain(0.55), gate, ms(80));
    int top = 1;
    while (top < 8 && noteMilliHz(midi) * (top + 1) < 9500000)
        ++top;
    uint32_t ph = 0, pv = 0;
    const i64 len = gate + ms(110) * 9;
    for (i64 n = 0; n < len; ++n) {
        const i64 b = mul(open.next(), gain(0.8));
        i64 v = 0, w = ONE;
        for (int h = 1; h <= top; ++h) {
            v += mul(sine(ph * uint32_t(h)), w) / h;
            w = mul(w, b);
        }
        t.add(at + n, mul(mul(v, amp.next()), vel));
        ph += inc + uint32_t(mul(i64(inc), mul(gain(0.003), sinQ30(pv))));
        pv += vibInc;
    }
}

// The final flourish: a quick rising call G-C-E then a held C major chord with a shimmer.
Track fanfare() {
    Track t(ms(1500));
    const int call[] = {67, 72, 76};
    for (int k = 0; k < 3; ++k)
        brass(t, ms(100) * k, call[k], ms(80), gain(0.8));
    const int chord[] = {60, 64, 67, 72, 79};
    for (int k = 0; k < 5; ++k)
        brass(t, ms(300), chord[k], ms(800), gain(k == 4 ? 0.7 : 0.5));
    Noise noise(0xc0c0u);
    LowPass lp(5000);
    Env shimmer(ms(5), ms(300), 0, ms(900), ms(60));
    for (i64 n = 0; ms(300) + n < t.size(); ++n) {
        const i64 x = noise.next();
        t.add(ms(300) + n, mul(x - lp.run(x), mul(shimmer.next(), gain(0.12))));
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Output.

// Fades the ends (linear, in samples), scales the loudest sample to `peak` of full scale and
// writes 16-bit mono PCM.
bool writeWav(const std::string& path, Track t, i64 fadeIn, i64 fadeOut, double peak) {
    const i64 n = t.size();
    for (i64 i = 0; i < fadeIn && i < n; ++i)
        t.s[size_t(i)] = t.s[size_t(i)] * i / fadeIn;
    for (i64 i = 0; i < fadeOut && i < n; ++i)
        t.s[size_t(n - 1 - i)] = t.s[size_t(n - 1 - i)] * i / fadeOut;
    i64 loudest = 1;
    for (i64 v : t.s)
        loudest = std::max(loudest, v < 0 ? -v : v);
    const i64 target = i64(peak * 32767);
    std::vector<unsigned char> out;
    auto put = [&](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            out.push_back((unsigned char)(v >> (8 * k)));
    };
    const uint32_t dataBytes = uint32_t(n * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(uint32_t(RATE), 4);
    put(uint32_t(RATE * 2), 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (i64 v : t.s) {
        const i64 scaled = v * target;
        const i64 q = (scaled + (scaled < 0 ? -loudest / 2 : loudest / 2)) / loudest;
        put(uint32_t(int16_t(q)), 2);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const struct {
        const char* file;
        Track (*make)();
        i64 fadeIn, fadeOut;
        double peak;
    } sounds[] = {
        {"bg.wav", music, 0, 0, 0.5}, // a loop: its ends already meet
        {"Arrowsnd.wav", arrow, ms(3), ms(20), 0.45},
        {"butsound.wav", dialClick, ms(1), ms(15), 0.5},
        {"collect.wav", collect, ms(1), ms(60), 0.6},
        {"fix.wav", fix, ms(1), ms(40), 0.7},
        {"door.wav", door, ms(5), ms(60), 0.7},
        {"move.wav", move, ms(5), ms(40), 0.5},
        {"key.wav", key, ms(3), ms(40), 0.6},
        {"puzzle_fix.wav", puzzleFix, ms(1), ms(120), 0.6},
        {"con.wav", fanfare, ms(2), ms(120), 0.75},
    };
    for (const auto& s : sounds) {
        const std::string path = dir + "/" + s.file;
        if (!writeWav(path, s.make(), s.fadeIn, s.fadeOut, s.peak)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
