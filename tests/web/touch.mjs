// Real touches over the DevTools protocol (Input.dispatchTouchEvent), aimed at instances of
// the game by their dotted paths (escapeRoom.bounds).
export class Fingers {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.down = new Map(); // finger id -> {x, y}
  }

  async centre(path) {
    const box = await this.page.evaluate((p) => window.escapeRoom.bounds(p), path);
    if (!box) throw new Error(`"${path}" is not on the page (escapeRoom.bounds gave null)`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  // Every finger down goes with each event: one that is new is pressed.
  async send(type) {
    const touchPoints = [...this.down].map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 }));
    await this.cdp.send("Input.dispatchTouchEvent", { type, touchPoints });
  }

  async press(id, at) {
    this.down.set(id, at);
    await this.send("touchStart");
  }

  // Moves one finger to `to` in `steps` moves, the others resting.
  async move(id, to, steps = 8) {
    const from = this.down.get(id);
    for (let i = 1; i <= steps; ++i) {
      this.down.set(id, { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps });
      await this.send("touchMove");
      await new Promise((r) => setTimeout(r, 16));
    }
  }

  async lift(id) {
    // The protocol releases a finger missing from the list; touchEnd ends the last one.
    this.down.delete(id);
    await this.send(this.down.size ? "touchMove" : "touchEnd");
  }

  async tap(path) {
    const at = await this.centre(path);
    await this.press(0, at);
    await this.lift(0);
  }

  async swipe(from, to) {
    await this.press(0, from);
    await this.move(0, to);
    await this.lift(0);
  }
}
