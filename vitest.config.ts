import { defineConfig } from 'vitest/config';
import { svelte } from '@sveltejs/vite-plugin-svelte';

// Unit tests live beside their modules as *.test.ts under ui/ (and sim-backed ones too).
export default defineConfig({
  plugins: [svelte({ hot: false })],
  resolve: { conditions: ['browser'] },
  test: {
    include: ['ui/**/*.test.ts'],
    environment: 'jsdom',
    setupFiles: [],
  },
});
