export type LoadingSize = 'sm' | 'md' | 'lg';

export interface LoadingGeometry {
  ringRadius: number;
  ringStroke: number;
  ovalCx: number;
  ovalRx: number;
  ovalRy: number;
}

const GEOMETRY: Record<LoadingSize, LoadingGeometry> = {
  lg: { ringRadius: 115, ringStroke: 40, ovalCx: 190, ovalRx: 78, ovalRy: 50 },
  md: { ringRadius: 80, ringStroke: 30, ovalCx: 170, ovalRx: 58, ovalRy: 30 },
  sm: { ringRadius: 40, ringStroke: 15, ovalCx: 165, ovalRx: 28, ovalRy: 15 },
};

export function loadingGeometry(size: LoadingSize | undefined): LoadingGeometry {
  return GEOMETRY[size ?? 'md'] ?? GEOMETRY.md;
}
