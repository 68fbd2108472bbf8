import { lazyView } from '../../shell/lazy/lazyView';

export const topStocksView = lazyView(() => import('./TopStocksDialog.svelte'));
