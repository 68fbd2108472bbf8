// The icons outside the core that the main window's first screen draws (title bar, top bar, side bar,
// status bar, workspace controls), fetched with the first of them; every other icon comes with the rest of
// the table (`iconRegistry`).
import L_AppWindow from 'virtual:lucide-icon/app-window';
import L_Award from 'virtual:lucide-icon/award';
import L_ChartColumn from 'virtual:lucide-icon/chart-column';
import L_ChartLine from 'virtual:lucide-icon/chart-line';
import L_ChartPie from 'virtual:lucide-icon/chart-pie';
import L_ChevronDown from 'virtual:lucide-icon/chevron-down';
import L_ChevronLeft from 'virtual:lucide-icon/chevron-left';
import L_Coffee from 'virtual:lucide-icon/coffee';
import L_Crown from 'virtual:lucide-icon/crown';
import L_Lamp from 'virtual:lucide-icon/lamp';
import L_LayoutDashboard from 'virtual:lucide-icon/layout-dashboard';
import L_LogIn from 'virtual:lucide-icon/log-in';
import L_LogOut from 'virtual:lucide-icon/log-out';
import L_Menu from 'virtual:lucide-icon/menu';
import L_Minus from 'virtual:lucide-icon/minus';
import L_Moon from 'virtual:lucide-icon/moon';
import L_Plus from 'virtual:lucide-icon/plus';
import L_Rocket from 'virtual:lucide-icon/rocket';
import L_Search from 'virtual:lucide-icon/search';
import L_Settings from 'virtual:lucide-icon/settings';
import L_Signal from 'virtual:lucide-icon/signal';
import L_Square from 'virtual:lucide-icon/square';
import L_Star from 'virtual:lucide-icon/star';
import L_Workflow from 'virtual:lucide-icon/workflow';
import type { IconNode } from './iconCoreTable';

export const MAIN_ICONS: Readonly<Record<string, IconNode>> = Object.freeze({
  'lucide:app-window': L_AppWindow,
  'lucide:award': L_Award,
  'lucide:chart-column': L_ChartColumn,
  'lucide:chart-line': L_ChartLine,
  'lucide:chart-pie': L_ChartPie,
  'lucide:chevron-down': L_ChevronDown,
  'lucide:chevron-left': L_ChevronLeft,
  'lucide:coffee': L_Coffee,
  'lucide:crown': L_Crown,
  'lucide:lamp': L_Lamp,
  'lucide:layout-dashboard': L_LayoutDashboard,
  'lucide:log-in': L_LogIn,
  'lucide:log-out': L_LogOut,
  'lucide:menu': L_Menu,
  'lucide:minus': L_Minus,
  'lucide:moon': L_Moon,
  'lucide:plus': L_Plus,
  'lucide:rocket': L_Rocket,
  'lucide:search': L_Search,
  'lucide:settings': L_Settings,
  'lucide:signal': L_Signal,
  'lucide:square': L_Square,
  'lucide:star': L_Star,
  'lucide:workflow': L_Workflow,
});
