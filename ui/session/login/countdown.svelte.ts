export const OTP_SECONDS = 120;

export function formatMmSs(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${String(Math.floor(s / 60)).padStart(2, '0')}:${String(s % 60).padStart(2, '0')}`;
}

export function expiryText(seconds: number): string {
  return seconds > 0 ? `Code expires in ${formatMmSs(seconds)}` : 'Code has expired';
}

/** A one-second countdown that stops at 0; `restart` begins again from the full time. */
export class Countdown {
  seconds = $state(0);
  #timer: ReturnType<typeof setInterval> | undefined;

  restart(from: number = OTP_SECONDS): void {
    this.stop();
    this.seconds = from;
    if (from <= 0) return;
    this.#timer = setInterval(() => {
      this.seconds = Math.max(0, this.seconds - 1);
      if (this.seconds === 0) this.stop();
    }, 1000);
  }

  stop(): void {
    if (this.#timer !== undefined) clearInterval(this.#timer);
    this.#timer = undefined;
  }

  get running(): boolean {
    return this.#timer !== undefined;
  }
}
